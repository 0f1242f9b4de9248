#pragma once

// The saved form of a window's placement, free of any toolkit: the "Rectangle" text and
// the "Iconized" / "Maximized" pair.

#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.h"

// Left, top, right and bottom as "%04d %04d %04d %04d". A coordinate that needs more than
// four characters pushes the following fields to the right.
std::string FormatPlacementRect(const CRect& rect);

// The four fields are read at their fixed places, characters 0-3, 5-8, 10-13 and 15-18,
// each up to the first character that cannot continue a decimal number (leading blanks
// skipped, one sign allowed); an empty or non-numeric field reads as 0. So a text
// written with a wide coordinate reads back shifted, exactly as it was always read.
CRect ParsePlacementRect(std::string_view text);

// The same, for a text that holds a number at each of the four places (after any blanks,
// a sign and at least one digit); none for a text that does not, which leaves a window
// where it would go without one. The fields are four characters, so no value overflows.
std::optional<CRect> ReadPlacementRect(std::string_view text);

// How a window is shown; the minimised states remember what restoring gives.
enum class PlacementShow { Normal, Maximized, Minimized, MinimizedFromMaximized };

PlacementShow ShowFromProfile(int iconized, int maximized);
void ProfileFromShow(PlacementShow show, int& iconized, int& maximized);
