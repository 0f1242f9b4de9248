#include "editor/view/view_metrics.h"

#include <algorithm>
#include <cstring>

void CViewMetrics::SetDefaultFont() {
    baseFont = LOGFONTA{};
    std::strcpy(baseFont.lfFaceName, "FixedSys");
    baseFont.lfHeight = 0;
    baseFont.lfWeight = FW_NORMAL;
    baseFont.lfItalic = 0;
    baseFont.lfCharSet = 1;
}

void CViewMetrics::ApplyFont(const LOGFONTA& lf) {
    baseFont = lf;
    Forget();
}

void CViewMetrics::ReleaseFonts() {
    for (auto& f : fonts) f.reset();
}

void CViewMetrics::Forget() {
    lineHeight = charWidth = -1;
    visibleLines = visibleColumns = -1;
    Release();
}

void CViewMetrics::Release() {
    // The row surface may hold one of the fonts: it goes first.
    rowSurface.reset();
    ReleaseFonts();
}

void CViewMetrics::ForgetSize() {
    rowSurface.reset();
    visibleLines = -1;
    visibleColumns = -1;
}

Font* CViewMetrics::FontFor(bool italic, bool bold) {
    int slot = (bold ? 1 : 0) + (italic ? 2 : 0);
    if (fonts[slot]) return fonts[slot].get();
    // The chosen font's own weight and slant (an Oblique or a Medium chosen in the font
    // dialog) stay; a bold or italic colour slot adds to them.
    LOGFONTA lf = baseFont;
    const int chosenWeight = baseFont.lfWeight > 0 ? baseFont.lfWeight : FW_NORMAL;
    lf.lfWeight = bold ? std::max<int>(FW_BOLD, chosenWeight) : chosenWeight;
    lf.lfItalic = (italic || baseFont.lfItalic) ? 1 : 0;
    fonts[slot] = host.CreateFont(lf);
    // The slot stays empty on failure so the next call tries again.
    return fonts[slot] ? fonts[slot].get() : host.WindowFont();
}

void CViewMetrics::MeasureCharCell() {
    CSize extent = host.MeasureText(FontFor(false, false), "X");
    // Rows are at least as high as the 16-pixel margin icons.
    lineHeight = std::max(extent.cy, 16);
    // A font that measures no width would make every column computation divide by zero.
    charWidth = std::max(extent.cx, 1);
}

int CViewMetrics::VisibleLineCount() {
    if (visibleLines == -1) visibleLines = host.GetClientRect().Height() / LineHeight();
    return visibleLines;
}

int CViewMetrics::VisibleColumnCount() {
    if (visibleColumns == -1)
        visibleColumns = (host.GetClientRect().Width() - MarginWidth()) / CharWidth();
    return visibleColumns;
}

OffscreenSurface* CViewMetrics::RowSurface(Surface& dc, int width) {
    if (!rowSurface) rowSurface = dc.CreateCompatible(width, LineHeight());
    return rowSurface.get();
}
