/*
 * Maps two window icon numbers to SVG file names through a plain switch.
 */
#include "res/icon_files.h"

#include "res/command_ids.h"

std::string_view IconFile(int iconId) {
    switch (iconId) {
        case IDR_MAINFRAME:
            return "tagvane.svg";
        case IDR_TAGVNTYPE:
            return "document.svg";
        default:
            return {};
    }
}
