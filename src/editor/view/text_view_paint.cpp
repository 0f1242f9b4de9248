#include <algorithm>

#include "editor/view/text_view.h"

// Every row is drawn into a one-row off-screen surface and copied whole to the window,
// so the window never shows a half-drawn row and nothing needs erasing first.
void CTextView::OnDraw(Surface& dc, const CRect* clip) {
    CRect client = host.GetClientRect();
    int lineCount = ViewLineCount();
    int rowHeight = LineHeight();

    if (!lineCache) lineCache = dc.CreateCompatible(client.Width(), rowHeight);

    CRect marginCell(0, 0, MarginWidth(), rowHeight);
    CRect textCell(MarginWidth(), 0, client.Width(), rowHeight);
    // Rows are drawn only as wide as the area to paint, in row coordinates.
    if (clip) painter.SetPaintArea(clip->left - client.left, clip->right - client.left);
    for (int y = client.top, line = topLine; y < client.bottom; y += rowHeight, ++line) {
        int shown = line < lineCount ? line : -1;
        if (clip && (y >= clip->bottom || y + rowHeight <= clip->top)) {
            // The window would cut this row away, so it is not drawn; but its colours
            // feed the rows below, so the caches still take what drawing it would give.
            if (shown != -1) caches.RefreshDrawn(shown);
            continue;
        }
        if (lineCache) {
            PaintMargin(*lineCache, marginCell, shown);
            PaintLine(*lineCache, textCell, shown);
            dc.Blit(*lineCache, client.left, y);
        } else {
            // Without an off-screen surface, paint the row in place.
            CRect margin(client.left, y, client.left + MarginWidth(), y + rowHeight);
            CRect text(client.left + MarginWidth(), y, client.right, y + rowHeight);
            PaintMargin(dc, margin, shown);
            PaintLine(dc, text, shown);
        }
    }
    painter.ResetPaintArea();
}
