#pragma once

#include <span>
#include <string_view>

// Menus as plain data; the window layer builds its real menus from these tables.
// Item texts carry "&" before the mnemonic letter and "\t" before the shortcut shown at
// the right. The shortcut text is only shown: the keys themselves come from the
// accelerator tables.

enum class MenuItemKind { Popup, Command, Separator };

struct MenuItem {
    MenuItemKind kind;
    int command;                      // Command items only
    std::string_view text;            // Popup and Command items
    bool grayed;                      // shown disabled until the program fills it in
    std::span<const MenuItem> items;  // Popup items only
};

struct MenuResource {
    int id;
    std::span<const MenuItem> popups;  // the top-level popups, left to right
};

// Menu 128 (no document open), 129 (a document window is active) or 132 (the source
// view's context menu); nullptr for any other number.
const MenuResource* FindMenu(int id);

// "&Save\tCtrl+S" -> "&Save" and "Ctrl+S"; the shortcut is empty when the text has none.
std::string_view MenuItemLabel(std::string_view text);
std::string_view MenuItemShortcut(std::string_view text);
