#pragma once

#include <string_view>

// The file of window icon 128 (main window and application) or 129 (document windows),
// relative to the icons folder (compiled in below ":/icons/"); empty for other numbers.
std::string_view IconFile(int iconId);
