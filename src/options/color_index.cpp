#include "options/color_index.h"

#include "options/readable_colors.h"

namespace {
using namespace color_index_detail;

COLORREF Resolve(FirstRunColor c) { return c.sysColor < 0 ? c.fixed : GetSysColor(c.sysColor); }

bool DarkDesktop() {
    return readable_colors::IsDarkScheme(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT));
}

// The two selection slots, as the light defaults pair them: the background slot in its
// own colour, the text slot's text on it.
bool SelectionColor(int index, bool text, COLORREF& color) {
    if (index == CI_SELBKGND || (index == CI_SELTEXT && !text)) {
        color = GetSysColor(COLOR_HIGHLIGHT);
        return true;
    }
    if (index == CI_SELTEXT) {
        color = GetSysColor(COLOR_HIGHLIGHTTEXT);
        return true;
    }
    return false;
}
}  // namespace

COLORREF FirstRunTextColor(int index) {
    if (!IsSlot(index)) return GetSysColor(COLOR_WINDOWTEXT);
    const SlotInfo& slot = kSlots[index];
    if (!DarkDesktop()) return Resolve(slot.text);
    COLORREF color;
    if (SelectionColor(index, true, color)) return color;
    // Only a fixed colour on a desktop colour needs help; the desktop's own pairs and the
    // fixed pairs (black on yellow) read as they are.
    if (slot.text.sysColor < 0 && slot.back.sysColor >= 0)
        return readable_colors::LightenToContrast(slot.text.fixed, Resolve(slot.back));
    return Resolve(slot.text);
}

COLORREF FirstRunBackColor(int index) {
    if (!IsSlot(index)) return GetSysColor(COLOR_WINDOW);
    COLORREF color;
    if (DarkDesktop() && SelectionColor(index, false, color)) return color;
    return Resolve(kSlots[index].back);
}
