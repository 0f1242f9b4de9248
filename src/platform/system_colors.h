#pragma once

#include <functional>

#include "platform/colorref.h"

// The desktop's own colours, as the toolkit reports them.
enum SysColorIndex {
    COLOR_SCROLLBAR = 0,
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,  // selected items' background
    COLOR_HIGHLIGHTTEXT = 14,
};

COLORREF GetSysColor(int index);

// The toolkit layer installs its provider at start-up; without one (tests, tools) a
// plain light scheme answers.
void SetSysColorProvider(std::function<COLORREF(int)> provider);
