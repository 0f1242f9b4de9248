/*
 * Checks how one menu string, a label and a key parted by a tab, is split over a QAction: the
 * label keeps its ampersand and dots, and the key becomes the action's shortcut.
 */
#include "platform/qt/menu_item_text.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

// The name a screen reader reads is the label alone; the key is the menu's shortcut.
TEST(MenuItemTextTest, TheLabelIsTheNameAndTheKeyTheMenusOwnShortcut) {
    struct Case {
        const char* item;
        const char* text;
        const char* shortcut;
    };
    const Case cases[] = {
        {"&Find...\tCtrl+F", "&Find...", "Ctrl+F"},
        {"Find Pre&vious\tShift+F3", "Find Pre&vious", "Shift+F3"},
        {"Toggle Source and Preview\tCtrl+Q", "Toggle Source and Preview", "Ctrl+Q"},
        {"E&xit", "E&xit", ""},
    };
    for (const Case& c : cases) {
        QAction action;
        SetMenuItemText(action, c.item);
        EXPECT_EQ(action.text().toStdString(), c.text);
        EXPECT_EQ(action.shortcut().toString().toStdString(), c.shortcut);
        // A row without a key has no shortcut whose context or visibility could matter.
        if (*c.shortcut) {
            // WidgetShortcut is narrower than Qt's default, WindowShortcut: the key works only
            // while the action's own widget has the focus.
            EXPECT_EQ(action.shortcutContext(), Qt::WidgetShortcut) << c.item;
            EXPECT_TRUE(action.isShortcutVisibleInContextMenu()) << c.item;
        }
    }
}

}  // namespace
