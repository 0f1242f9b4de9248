#pragma once

#include <string_view>

class QAction;

// Gives a menu action the text of a menu item ("&Find...\tCtrl+F"): the label as its
// name and the key as its shortcut, which the menu shows at the right. The shortcut is
// the menu's own (it acts only while the menu is open), so the tables that bind the keys
// stay the only place keys are carried out, and a screen reader reads the name alone.
void SetMenuItemText(QAction& action, std::string_view itemText);
