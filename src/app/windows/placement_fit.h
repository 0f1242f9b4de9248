#pragma once

// Bringing a stored window placement where the window can be seen and used, free of any
// toolkit.

#include <vector>

#include "platform/geometry.h"

// What is drawn around a window's rectangle: the window manager's frame, its title bar
// on top. A document window inside the MDI area draws its own title bar within its
// rectangle, so it has none.
struct FrameExtents {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The least sizes a window is usable at, as its stored rectangle measures it.
constexpr CSize kMainWindowMinimum{400, 300};
constexpr CSize kDocumentWindowMinimum{200, 150};

// `placed` as it should be shown, given `areas`: where windows may go (the available
// geometry of each screen, the primary first; for a document window, its MDI area).
// A rectangle that, with its frame, lies wholly in one area and is at least `minimum`
// (or that area, when smaller) comes back unchanged. Any other goes to the area it
// overlaps most, the first one when it overlaps none: its size kept within the minimum
// and what the area holds beside the frame (an empty or upside-down rectangle takes the
// minimum), then moved the least way that puts it, frame and all, wholly inside. Any int
// values are taken without overflow; areas that are empty are skipped, and with none
// left the rectangle comes back as it was.
CRect FitPlacement(const CRect& placed, const std::vector<CRect>& areas, CSize minimum,
                   const FrameExtents& frame = {});
