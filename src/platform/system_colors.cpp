/*
 * Routes colour lookups to the installed provider, or to a fixed light scheme while there is none.
 */
#include "platform/system_colors.h"

#include <utility>

namespace {
std::function<COLORREF(int)>& Provider() {
    // Built on first use, so a provider can be installed even during static initialisation.
    static std::function<COLORREF(int)> provider;
    return provider;
}

COLORREF Fallback(int index) {
    switch (index) {
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
        case COLOR_SCROLLBAR: return RGB(200, 200, 200);
        case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
        case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
        default: return RGB(0, 0, 0);
    }
}
}  // namespace

COLORREF GetSysColor(int index) {
    auto& p = Provider();
    // An empty function tests false, so installing one brings the fallback back.
    return p ? p(index) : Fallback(index);
}

void SetSysColorProvider(std::function<COLORREF(int)> provider) {
    Provider() = std::move(provider);
}
