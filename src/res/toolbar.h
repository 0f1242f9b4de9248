#pragma once

#include <span>
#include <string_view>

// The main toolbar and the status-bar panes as plain data.

struct ToolbarButton {
    int command;                 // ID_SEPARATOR for a separator
    std::string_view iconFile;   // our own 16 x 15 image, relative to the icons folder
    std::string_view themeIcon;  // the desktop theme's icon to prefer when it has one
};

// Toolbar 128, left to right. Icon files live under res/icons/ and are compiled in
// below the ":/icons/" resource prefix.
std::span<const ToolbarButton> MainToolbar();

// Status-bar panes in order: the message pane (ID_SEPARATOR) and then the indicators,
// whose strings give their texts.
std::span<const int> StatusBarPanes();
