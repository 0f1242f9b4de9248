/*
 * Checks the resource tables for menus, accelerators, strings, toolbar and icons, both for their
 * exact content and against each other. The helpers flatten a menu tree into its commands, turn a
 * shortcut text back into a key with modifiers, and read an icon file. With them the tests can ask
 * whether a command found in one table is also served by another. No test changes shared state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res/accelerators.h"
#include "res/command_ids.h"
#include "res/icon_files.h"
#include "res/menus.h"
#include "res/strings.h"
#include "res/toolbar.h"

namespace {

// The tests that compare tables walk just these menus, so a new menu must be added here to be
// covered.
constexpr int kMenuIds[] = {IDR_MAINFRAME, IDR_TAGVNTYPE, IDR_SOURCE_CONTEXT_MENU};

// Visits commands depth first, in menu order, and goes down into nested popups. Other kinds of
// item, such as separators, are passed over.
void ForEachCommandItem(const MenuResource& menu, const std::function<void(const MenuItem&)>& f) {
    // A std::function, because the lambda has to call itself by name. It captures itself by
    // reference, which holds as long as it runs before this function returns.
    std::function<void(std::span<const MenuItem>)> walk = [&](std::span<const MenuItem> items) {
        for (const MenuItem& item : items) {
            if (item.kind == MenuItemKind::Popup) walk(item.items);
            if (item.kind == MenuItemKind::Command) f(item);
        }
    };
    walk(menu.popups);
}

// For letters and digits the key is the character code of the capital letter or digit, for other
// keys a VK_ code. The modifiers are ACC_ flags joined with OR.
struct Key {
    int key;
    int modifiers;
};

// "Ctrl+S", "F5", "Shift+Insert" -> key and modifiers as the accelerator tables hold them.
std::optional<Key> ParseShortcut(std::string_view text) {
    Key k{0, 0};
    for (;;) {
        // Each pass takes one modifier off the front: "Ctrl+S" sets ACC_CTRL and leaves "S". An
        // unknown modifier makes the whole text fail, so a misspelt menu text shows up in the
        // test.
        const size_t plus = text.find('+');
        if (plus == std::string_view::npos) break;
        const std::string_view mod = text.substr(0, plus);
        if (mod == "Ctrl")
            k.modifiers |= ACC_CTRL;
        else if (mod == "Shift")
            k.modifiers |= ACC_SHIFT;
        else if (mod == "Alt")
            k.modifiers |= ACC_ALT;
        else
            return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    // Lower-case letters are refused. A lone "F" is taken here as the letter, so the function-key
    // branch asks for at least two characters. It also checks that the rest is digits before
    // std::stoi, which would throw on other text; "F5" gives VK_F1 + 4.
    if (text.size() == 1 &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= '0' && text[0] <= '9')))
        k.key = text[0];
    else if (text.size() >= 2 && text[0] == 'F' &&
             text.substr(1).find_first_not_of("0123456789") == std::string_view::npos)
        k.key = VK_F1 + std::stoi(std::string(text.substr(1))) - 1;
    else if (text == "Insert")
        k.key = VK_INSERT;
    else if (text == "Delete")
        k.key = VK_DELETE;
    else if (text == "Backspace")
        k.key = VK_BACK;
    else
        return std::nullopt;
    return k;
}

bool BindsCommand(std::span<const Accelerator> table, int command) {
    for (const Accelerator& a : table)
        if (a.command == command) return true;
    return false;
}

// A file that cannot be opened gives an empty string, so the callers' searches for SVG text fail
// and name the icon.
std::string ReadIcon(std::string_view name) {
    const std::string path =
        std::string(TAGVANE_TEST_DATA) + "/../../src/res/icons/" + std::string(name);
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ResourceMenus, OnlyTheThreeMenusExistWithTheirPopups) {
    struct Case {
        int id;
        std::vector<std::string_view> popups;
    };
    const Case cases[] = {
        {IDR_MAINFRAME, {"&File", "&View", "&Help"}},
        {IDR_TAGVNTYPE, {"&File", "&Edit", "&View", "&Window", "&Help"}},
        {IDR_SOURCE_CONTEXT_MENU, {"HTML &Source"}},
    };
    for (const Case& c : cases) {
        const MenuResource* menu = FindMenu(c.id);
        // Stops the test on null, since the lines below read through the pointer.
        ASSERT_NE(menu, nullptr) << c.id;
        EXPECT_EQ(menu->id, c.id);
        std::vector<std::string_view> titles;
        for (const MenuItem& popup : menu->popups) {
            EXPECT_EQ(popup.kind, MenuItemKind::Popup) << c.id;
            EXPECT_FALSE(popup.items.empty()) << popup.text;
            titles.push_back(popup.text);
        }
        EXPECT_EQ(titles, c.popups) << c.id;
    }
    // An id without a menu gives null, not a default menu.
    EXPECT_EQ(FindMenu(0), nullptr);
    EXPECT_EQ(FindMenu(130), nullptr);
    EXPECT_EQ(FindMenu(IDR_TEXT_VIEW_ACCEL), nullptr);
}

TEST(ResourceMenus, RecentFilePlaceholderIsTheOnlyGrayedItem) {
    for (int id : kMenuIds) {
        int placeholders = 0;
        ForEachCommandItem(*FindMenu(id), [&](const MenuItem& item) {
            if (item.command == ID_FILE_MRU_FILE1) {
                ++placeholders;
                EXPECT_EQ(item.text, "Recent File");
                EXPECT_TRUE(item.grayed);
            } else {
                EXPECT_FALSE(item.grayed) << item.text;
            }
        });
        // The source context menu must have no recent-file entry, and each of the other two
        // exactly one.
        EXPECT_EQ(placeholders, id == IDR_SOURCE_CONTEXT_MENU ? 0 : 1) << id;
    }
}

TEST(ResourceMenus, EveryCommandHasAStatusPrompt) {
    for (int id : kMenuIds) {
        ForEachCommandItem(*FindMenu(id), [&](const MenuItem& item) {
            EXPECT_NE(item.command, 0) << item.text;
            EXPECT_FALSE(StatusPrompt(item.command).empty()) << item.command << " " << item.text;
        });
    }
    for (const ToolbarButton& button : MainToolbar()) {
        // Separators carry no command, so they need neither prompt nor tooltip.
        if (button.command == ID_SEPARATOR) continue;
        EXPECT_FALSE(StatusPrompt(button.command).empty()) << button.command;
        EXPECT_FALSE(ToolTipText(button.command).empty()) << button.command;
    }
}

// A shortcut shown in a menu must be a key that really issues the item's command: from
// the window's table, or from the text view's own table for commands only a text view
// carries out (Ctrl+Z).
TEST(ResourceMenus, ShortcutTextsMatchTheAcceleratorTables) {
    for (int id : kMenuIds) {
        ForEachCommandItem(*FindMenu(id), [&](const MenuItem& item) {
            const std::string_view shortcut = MenuItemShortcut(item.text);
            // This covers the opposite direction: a command with a key in the main table must show
            // one in the menu. Commands bound only in the text view's table are not held to this.
            if (BindsCommand(MainAccelerators(), item.command)) {
                EXPECT_FALSE(shortcut.empty()) << "key of " << item.command << " not shown";
            }
            if (shortcut.empty()) return;
            const std::optional<Key> key = ParseShortcut(shortcut);
            // Inside the lambda a failed ASSERT leaves only this item's check, and the walk goes
            // on with the next one. It also keeps the empty optional from being read below.
            ASSERT_TRUE(key.has_value()) << item.text;
            const int main = TranslateAccelerator(MainAccelerators(), key->key, key->modifiers);
            const int view = TranslateAccelerator(TextViewAccelerators(), key->key, key->modifiers);
            // The main table comes first. The text view's binding counts only where the main table
            // returns 0, meaning the key is not bound there.
            EXPECT_TRUE(main == item.command || (main == 0 && view == item.command))
                << item.text << " in menu " << id;
        });
    }
    // Found by position, so adding or moving an item above Save in the File popup means changing
    // this index.
    const MenuItem& save = FindMenu(IDR_TAGVNTYPE)->popups[0].items[3];
    EXPECT_EQ(MenuItemLabel(save.text), "&Save");
    EXPECT_EQ(MenuItemShortcut(save.text), "Ctrl+S");
    EXPECT_EQ(MenuItemLabel("E&xit"), "E&xit");
    EXPECT_EQ(MenuItemShortcut("E&xit"), "");
}

TEST(ResourceStrings, PromptAndTooltipSplit) {
    struct Case {
        int id;
        std::string_view prompt;
        std::string_view tooltip;
    };
    // The prompt is the text before the line feed and the tooltip the text after it. "Text Not
    // Found\n%s" splits into "Text Not Found" and "%s", a string without a line feed has an empty
    // tooltip, and an id without a string gives two empty texts.
    const Case cases[] = {
        {ID_FILE_NEW, "Create a new document", "New (Ctrl+N)"},
        {ID_VIEW_SOURCE, "View the HTML source", "View the HTML source"},
        {ID_EDIT_UNDO, "Undo the last action", "Undo (Ctrl+Z)"},
        {IDS_TEXT_NOT_FOUND, "Text Not Found", "%s"},
        {ID_FILE_MRU_FILE1, "Open this document", ""},
        {ID_FILE_MRU_LAST, "Open this document", ""},
        {IDS_IDLE_MESSAGE, "Ready", ""},
        {ID_INDICATOR_CAPS, "CAP", ""},
        {IDS_SC_CLOSE, "Close the active window and prompts to save the documents", ""},
        {IDS_ALL_FILES_FILTER, "All Files (*.*)", ""},
        {IDS_PREVIEW_CLOSE, "Close print preview mode", "Cancel Preview"},
        {57638, "", ""},
        {99999, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatusPrompt(c.id), c.prompt) << c.id;
        EXPECT_EQ(ToolTipText(c.id), c.tooltip) << c.id;
    }
    // The "\n" is a real line feed, so the framework's formatting gets two lines.
    EXPECT_EQ(LoadString(IDS_TEXT_NOT_FOUND), std::string_view("Text Not Found\x0A%s"));
    // The ids on either side of the recent-file range show that its shared text stops at both
    // ends.
    EXPECT_EQ(LoadString(ID_FILE_MRU_FILE1 - 1), "");
    EXPECT_EQ(LoadString(ID_FILE_MRU_LAST + 1), "Erase the selection\nErase");
    // Fields count from 0, and an index past the last gives an empty text.
    EXPECT_EQ(StringField("a\nb\nc", 2), "c");
    EXPECT_EQ(StringField("a\nb\nc", 3), "");
}

TEST(ResourceStrings, DocumentTemplateFields) {
    struct Case {
        DocField field;
        std::string_view text;
    };
    // The window title is empty and must stay so; the document name may not move up into its
    // place.
    const Case cases[] = {
        {DocField::WindowTitle, ""},
        {DocField::DocName, "Tagvn"},
        {DocField::FileNewName, "Tagvn"},
        {DocField::FilterName, "Tagvn Files (*.htm)"},
        {DocField::FilterExt, ".htm"},
        {DocField::RegFileTypeId, "Tagvane.Document"},
        {DocField::RegFileTypeName, "Tagvn Document"},
    };
    for (const Case& c : cases) EXPECT_EQ(DocTemplateField(c.field), c.text);
    EXPECT_EQ(LoadString(IDR_MAINFRAME), "Tagvane");
    EXPECT_EQ(LoadString(IDS_APP_NAME), "Tagvane");
}

TEST(ResourceToolbar, ButtonsInOrderWithTheirIcons) {
    const int expected[] = {ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,    ID_SEPARATOR,
                            ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE,   ID_SEPARATOR,
                            ID_FILE_PRINT, ID_SEPARATOR, ID_VIEW_REFRESH, ID_SEPARATOR,
                            ID_APP_ABOUT};
    std::vector<int> commands;
    for (const ToolbarButton& button : MainToolbar()) {
        // Separators are collected too, so the comparison below also fixes how the buttons are
        // grouped.
        commands.push_back(button.command);
        if (button.command == ID_SEPARATOR) {
            EXPECT_TRUE(button.iconFile.empty() && button.themeIcon.empty());
            continue;
        }
        EXPECT_FALSE(button.themeIcon.empty()) << button.command;
        const std::string svg = ReadIcon(button.iconFile);
        EXPECT_NE(svg.find("viewBox=\"0 0 16 15\""), std::string::npos) << button.iconFile;
    }
    EXPECT_EQ(commands, std::vector<int>(std::begin(expected), std::end(expected)));

    for (int icon : {IDR_MAINFRAME, IDR_TAGVNTYPE})
        EXPECT_NE(ReadIcon(IconFile(icon)).find("<svg"), std::string::npos) << icon;
    EXPECT_EQ(IconFile(130), "");
}

TEST(ResourceToolbar, StatusBarPanes) {
    // The two iterators come from separate calls, so StatusBarPanes has to return the same storage
    // each time.
    const std::vector<int> panes(StatusBarPanes().begin(), StatusBarPanes().end());
    EXPECT_EQ(panes, (std::vector<int>{ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                       ID_INDICATOR_SCRL}));
    EXPECT_EQ(LoadString(ID_INDICATOR_NUM), "NUM");
    EXPECT_EQ(LoadString(ID_INDICATOR_SCRL), "SCRL");
}

}  // namespace
