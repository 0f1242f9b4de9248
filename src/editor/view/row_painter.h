#pragma once

#include <limits>
#include <memory>
#include <string>

#include "editor/view/line_coloring.h"
#include "platform/colorref.h"
#include "platform/geometry.h"
#include "platform/surface.h"
#include "platform/text_encoding.h"

class CTextView;
class WindowHost;

// Draws one row of a view on a Surface: the selection margin with its bookmark icon,
// and the line's text in its colour runs, tabs expanded, the selection laid over it.
// Everything it shows it asks of the view (text, colours, fonts, metrics, scroll column,
// selection, the parse through the view's line caches); it keeps only its scratch.
class CRowPainter {
public:
    CRowPainter(CTextView& view, WindowHost& host) : view(view), host(host) {}

    // The horizontal extent of the area being painted, in row coordinates: what lies
    // outside is not drawn. Everything until set, and again after Reset().
    void SetPaintArea(int left, int right) {
        paintLeft = left;
        paintRight = right;
    }
    void ResetPaintArea() { SetPaintArea(kNoLimitLeft, kNoLimitRight); }
    // The icons are loaded again on the next need (a new window, new colours).
    void ForgetIcons();

    void PaintMargin(Surface& dc, const CRect& rect, int line);
    void PaintLine(Surface& dc, const CRect& rect, int line);

private:
    static constexpr int kNoLimitLeft = std::numeric_limits<int>::min();
    static constexpr int kNoLimitRight = std::numeric_limits<int>::max();

    // Where the next run of text goes: pixel position and display column.
    struct Pen {
        int x = 0;
        int y = 0;
        int column = 0;
    };

    void PrepareSlot(Surface& dc, int slot, COLORREF lineText);
    void PaintRun(Surface& dc, Pen& pen, const CRect& rect, int slot, const char* chars, int offset,
                  int count, int line);
    // A run's part with one background, the selection drawn over it.
    void PaintRunPart(Surface& dc, Pen& pen, const CRect& rect, COLORREF back, const char* chars,
                      int offset, int count, int line);
    void PaintRunText(Surface& dc, Pen& pen, const CRect& rect, const char* chars, int offset,
                      int count);

    CTextView& view;
    WindowHost& host;
    std::unique_ptr<ImageList> marginIcons;
    bool marginIconsTried = false;
    int paintLeft = kNoLimitLeft;
    int paintRight = kNoLimitRight;
    // The selection in text order while a line is painted.
    CPoint selBegin;
    CPoint selEnd;
    bool selectionShown = false;
    // The marked spans of the line being painted.
    CharSpan marks[2];
    int markCount = 0;
    TextEncoding encoding = TextEncoding::Utf8;
    // Reused from run to run so that painting does not allocate.
    std::u32string expandScratch;
};
