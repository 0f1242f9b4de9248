#pragma once

#include "platform/colorref.h"
#include "platform/system_colors.h"
#include "res/color_slots.h"

namespace color_index_detail {
// A first-run colour is either fixed or one of the desktop's colours, read when the
// defaults are applied.
struct FirstRunColor {
    int sysColor;  // -1: use `fixed`
    COLORREF fixed;
};

struct SlotInfo {
    const char* displayName;
    FirstRunColor text;
    FirstRunColor back;
};

constexpr FirstRunColor Sys(int index) { return {index, 0}; }
constexpr FirstRunColor Fixed(COLORREF c) { return {-1, c}; }

inline constexpr SlotInfo kSlots[kColorIndexCount] = {
    {"White Space", Sys(COLOR_WINDOW), Sys(COLOR_WINDOW)},
    {"Background", Sys(COLOR_WINDOW), Sys(COLOR_WINDOW)},
    {"Normal Text", Sys(COLOR_WINDOWTEXT), Sys(COLOR_WINDOW)},
    {"Selection Margin", Sys(COLOR_SCROLLBAR), Sys(COLOR_SCROLLBAR)},
    {"Selected Background", Fixed(RGB(0, 0, 0)), Fixed(RGB(0, 0, 0))},
    {"Selected Text", Fixed(RGB(255, 255, 255)), Fixed(RGB(0, 0, 0))},
    {"Tag", Fixed(RGB(0, 0, 255)), Sys(COLOR_WINDOW)},
    {"Comment", Fixed(RGB(0, 128, 0)), Sys(COLOR_WINDOW)},
    {"Number", Fixed(RGB(128, 128, 128)), Sys(COLOR_WINDOW)},
    {"String", Fixed(RGB(128, 0, 0)), Sys(COLOR_WINDOW)},
    {"Preprocessor", Fixed(RGB(0, 0, 0)), Fixed(RGB(255, 255, 0))},
    {"Error background", Fixed(RGB(255, 0, 0)), Sys(COLOR_WINDOW)},
    {"Error Text", Fixed(RGB(255, 0, 0)), Sys(COLOR_WINDOW)},
    {"Execution Background", Fixed(RGB(255, 0, 0)), Sys(COLOR_WINDOW)},
    {"Execution Text", Fixed(RGB(255, 0, 0)), Sys(COLOR_WINDOW)},
    {"Breakpoint Background", Fixed(RGB(255, 0, 0)), Sys(COLOR_WINDOW)},
    {"Breakpoint Text", Fixed(RGB(255, 0, 0)), Sys(COLOR_WINDOW)},
    {"Tag parameter", Fixed(RGB(255, 0, 255)), Sys(COLOR_WINDOW)},
};

inline bool IsSlot(int index) { return index >= 0 && index < kColorIndexCount; }
}  // namespace color_index_detail

// The name the Colors page lists for a slot; empty for a number that is no slot.
inline const char* ColorIndexDisplayName(int index) {
    return color_index_detail::IsSlot(index) ? color_index_detail::kSlots[index].displayName : "";
}

// First-run colours. The desktop's colours are read at each call, so callers that store
// the result freeze them. On a dark desktop (window darker than its text) the fixed text
// colours drawn on the window are lightened, hue kept, until they read there, and the
// selection takes the desktop's highlight colours; a light desktop gets the fixed ones.
COLORREF FirstRunTextColor(int index);
COLORREF FirstRunBackColor(int index);
