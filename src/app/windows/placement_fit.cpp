// Bringing a stored window placement where the window can be seen and used.
#include "app/windows/placement_fit.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Everything in 64 bits: stored coordinates may be anywhere in the int range, and so may
// their differences and the frame around them.
struct Box {
    std::int64_t left, top, right, bottom;
    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
};

Box BoxOf(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

int ToInt(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

std::int64_t Overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
    return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// The size along one axis: at least the minimum, at most the room beside the frame (and
// at least one pixel, however large the frame).
std::int64_t FittedLength(std::int64_t length, std::int64_t minimum, std::int64_t room) {
    const std::int64_t most = std::max<std::int64_t>(1, room);
    const std::int64_t least = std::clamp<std::int64_t>(minimum, 1, most);
    return std::clamp(length, least, most);
}

}  // namespace

CRect FitPlacement(const CRect& placed, const std::vector<CRect>& areas, CSize minimum,
                   const FrameExtents& frame) {
    const Box p = BoxOf(placed);
    const Box outer{p.left - frame.left, p.top - frame.top, p.right + frame.right,
                    p.bottom + frame.bottom};
    const std::int64_t frameWidth = std::int64_t(frame.left) + frame.right;
    const std::int64_t frameHeight = std::int64_t(frame.top) + frame.bottom;

    Box best{};
    std::int64_t bestOverlap = -1;
    for (const CRect& r : areas) {
        if (r.IsRectEmpty()) continue;
        const Box a = BoxOf(r);
        const std::int64_t roomWidth = a.Width() - frameWidth;
        const std::int64_t roomHeight = a.Height() - frameHeight;
        const bool inside = outer.left >= a.left && outer.top >= a.top && outer.right <= a.right &&
                            outer.bottom <= a.bottom;
        const bool usable = p.Width() >= std::min<std::int64_t>(minimum.cx, roomWidth) &&
                            p.Height() >= std::min<std::int64_t>(minimum.cy, roomHeight);
        if (inside && usable) return placed;
        // Each factor is at most an int's range, below 2^32; capped at 2^31, the product
        // stays within 64 bits.
        const std::int64_t cap = std::int64_t(1) << 31;
        const std::int64_t overlap =
            std::min(cap, Overlap(outer.left, outer.right, a.left, a.right)) *
            std::min(cap, Overlap(outer.top, outer.bottom, a.top, a.bottom));
        if (overlap > bestOverlap) {
            best = a;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap < 0) return placed;
    const Box& a = best;

    const std::int64_t width = FittedLength(p.Width(), minimum.cx, a.Width() - frameWidth);
    const std::int64_t height = FittedLength(p.Height(), minimum.cy, a.Height() - frameHeight);
    // The frame's outer edge kept where it was when it can be, else at the nearest place
    // inside; when even the smallest window with its frame is wider than the area, at the
    // area's left (top), so that the title bar's start shows.
    const std::int64_t outerWidth = width + frameWidth;
    const std::int64_t outerHeight = height + frameHeight;
    const std::int64_t left =
        std::max(a.left, std::min(outer.left, a.right - outerWidth)) + frame.left;
    const std::int64_t top =
        std::max(a.top, std::min(outer.top, a.bottom - outerHeight)) + frame.top;
    return CRect(ToInt(left), ToInt(top), ToInt(left + width), ToInt(top + height));
}
