/*
 * Splits a menu item's text into its label and key and puts each on the action in its own place.
 */
#include "platform/qt/menu_item_text.h"

#include <QAction>
#include <QKeySequence>

#include "res/menus.h"

namespace {
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
}  // namespace

void SetMenuItemText(QAction& action, std::string_view itemText) {
    action.setText(FromUtf8(MenuItemLabel(itemText)));
    const std::string_view keys = MenuItemShortcut(itemText);
    // An item without a key keeps whatever shortcut the action already had.
    if (keys.empty()) return;
    action.setShortcut(QKeySequence::fromString(FromUtf8(keys), QKeySequence::PortableText));
    action.setShortcutContext(Qt::WidgetShortcut);
    action.setShortcutVisibleInContextMenu(true);
}
