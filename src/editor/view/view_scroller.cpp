#include "editor/view/view_scroller.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "editor/text/position_update.h"
#include "editor/view/text_view.h"

namespace {
// Pixel distances of far jumps can exceed an int; anything beyond the window is the
// same to the window (all of it is uncovered), so the amount saturates.
int ScrollPixels(int oldValue, int newValue, int unit) {
    std::int64_t d = (std::int64_t(oldValue) - newValue) * unit;
    return int(std::clamp<std::int64_t>(d, INT_MIN / 2, INT_MAX / 2));
}

int Saturate(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }
}  // namespace

void CViewScroller::ScrollRows(int oldTop, int newTop) {
    host.ScrollWindow(0, ScrollPixels(oldTop, newTop, view.LineHeight()), nullptr);
}

void CViewScroller::MoveRowsBelow(int last, int shift) {
    // The rows that followed the change keep their pixels; they only move. The area
    // reaches from where they were or are now, whichever is higher, to the bottom.
    const CRect client = host.GetClientRect();
    const std::int64_t top =
        (std::int64_t(std::min(last - shift, last)) + 1 - topLine) * view.LineHeight();
    if (top >= client.bottom) return;
    const CRect area(client.left, int(top), client.right, client.bottom);
    host.ScrollWindow(0, ScrollPixels(shift, 0, view.LineHeight()), &area);
}

void CViewScroller::ScrollColumns(int oldFirst, int newFirst) {
    // The margin stays where it is.
    CRect client = host.GetClientRect();
    CRect textArea(client.left + view.MarginWidth(), client.top, client.right, client.bottom);
    host.ScrollWindow(ScrollPixels(oldFirst, newFirst, view.CharWidth()), 0, &textArea);
}

void CViewScroller::SetTopLine(int newTop, bool updateNow) {
    if (newTop == topLine) return;
    int old = topLine;
    topLine = newTop;
    ScrollRows(old, newTop);
    if (updateNow) host.UpdateWindow();
    SyncVertScrollBar(true);
}

void CViewScroller::ScrollToTopLine(int line) {
    SetTopLine(std::max(0, std::min(line, view.ViewLineCount() - 1)), false);
    view.RefreshCaret();
}

bool CViewScroller::ScrollToColumn(int newFirst, bool updateNow) {
    newFirst = std::max(std::min(newFirst, view.WidestLine() - 1), 0);
    if (newFirst == firstColumn) return false;
    int old = firstColumn;
    firstColumn = newFirst;
    ScrollColumns(old, newFirst);
    if (updateNow) host.UpdateWindow();
    view.RefreshCaret();
    return true;
}

void CViewScroller::ScrollLineUp() {
    if (topLine > 0) SetTopLine(topLine - 1, false);
}

void CViewScroller::ScrollLineDown() {
    if (topLine < view.ViewLineCount() - 1) SetTopLine(topLine + 1, false);
}

void CViewScroller::ScrollIntoView(CPoint pt) {
    int lineCount = view.ViewLineCount();
    int top = topLine;
    if (pt.y >= top + view.VisibleLineCount()) top = pt.y - view.VisibleLineCount() + 1;
    if (pt.y < top) top = pt.y;
    top = std::max(top, 0);
    top = std::min(top, lineCount - 1);
    SetTopLine(top, true);

    int c = view.ColumnOf(pt.y, pt.x);
    int first = firstColumn;
    // A caret just after the last whole visible column does not scroll.
    if (c > first + view.VisibleColumnCount()) first = c - view.VisibleColumnCount();
    // Back to the left edge itself when the column fits the first screen width, so that
    // Home on an indented line shows the indentation of every line.
    if (c < first) first = c <= view.VisibleColumnCount() ? 0 : c;
    if (ScrollToColumn(first, true)) SyncHorzScrollBar(true);
}

bool CViewScroller::ScrollTowards(CPoint p) {
    CRect r = host.GetClientRect();
    int rowHeight = view.LineHeight();

    int top = topLine;
    if (p.y < r.top)
        top -= p.y < r.top - rowHeight ? 3 : 1;
    else if (p.y >= r.bottom)
        top += p.y >= r.bottom + rowHeight ? 3 : 1;
    top = std::max(top, 0);
    top = std::min(top, view.ViewLineCount() - 1);
    bool moved = false;
    if (top != topLine) {
        SetTopLine(top, false);
        moved = true;
    }

    int first = firstColumn;
    if (p.x < r.left)
        first -= 1;
    else if (p.x >= r.right)
        first += 1;
    if (ScrollToColumn(first, false)) {
        SyncHorzScrollBar(true);
        moved = true;
    }
    return moved;
}

void CViewScroller::SyncVertScrollBar(bool positionOnly) {
    if (positionOnly) {
        ScrollInfo info = host.GetScrollInfo(true);
        info.pos = topLine;
        host.SetScrollInfo(true, info);
        return;
    }
    int lineCount = view.ViewLineCount();
    if (view.VisibleLineCount() >= lineCount && topLine > 0) {
        topLine = 0;
        host.InvalidateRect(nullptr, true);
    }
    ScrollInfo info;
    info.min = 0;
    info.max = lineCount - 1;
    info.page = view.VisibleLineCount();
    info.pos = topLine;
    info.trackPos = topLine;
    host.SetScrollInfo(true, info);
}

void CViewScroller::SyncHorzScrollBar(bool positionOnly) {
    if (positionOnly) {
        ScrollInfo info = host.GetScrollInfo(false);
        info.pos = firstColumn;
        host.SetScrollInfo(false, info);
        return;
    }
    int widest = view.WidestLine();
    if (view.VisibleColumnCount() >= widest && firstColumn > 0) {
        firstColumn = 0;
        host.InvalidateRect(nullptr, true);
        view.RefreshCaret();
    }
    ScrollInfo info;
    info.min = 0;
    info.max = widest - 1;  // -1 for a text of empty lines: the bar is disabled
    info.page = view.VisibleColumnCount();
    info.pos = firstColumn;
    info.trackPos = firstColumn;
    host.SetScrollInfo(false, info);
}

void CViewScroller::OnVScroll(int code, int pos) {
    int page = host.GetScrollInfo(true).page;
    int lineCount = view.ViewLineCount();
    int top = topLine;
    switch (code) {
        case SB_LINEUP:
            top = topLine - 1;
            break;
        case SB_LINEDOWN:
            top = topLine + 1;
            break;
        case SB_PAGEUP:
            top = topLine - page + 1;
            break;
        case SB_PAGEDOWN:
            top = topLine + page - 1;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            top = pos;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = lineCount - view.VisibleLineCount() + 1;
            break;
        default:
            return;
    }
    top = std::max(top, 0);
    top = std::min(top, lineCount - 1);
    if (top != topLine) {
        int old = topLine;
        topLine = top;
        ScrollRows(old, top);
        host.UpdateWindow();
    }
    SyncVertScrollBar(true);
}

void CViewScroller::OnHScroll(int code, int pos) {
    int page = host.GetScrollInfo(false).page;
    int widest = view.WidestLine();
    int first = firstColumn;
    switch (code) {
        case SB_LINEUP:
            first = firstColumn - 1;
            break;
        case SB_LINEDOWN:
            first = firstColumn + 1;
            break;
        case SB_PAGEUP:
            first = firstColumn - page + 1;
            break;
        case SB_PAGEDOWN:
            first = firstColumn + page - 1;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            first = pos;
            break;
        case SB_TOP:
            first = 0;
            break;
        case SB_BOTTOM:
            first = widest - view.VisibleColumnCount() + 1;
            break;
        default:
            return;
    }
    ScrollToColumn(first, true);
    SyncHorzScrollBar(true);
}

void CViewScroller::FollowChange(CLineCaches::Rows stale) {
    if (stale.shift != 0) {
        // Only a change that starts in sight moves rows in sight; one above the window
        // changes what every row shows.
        if (stale.first >= topLine)
            MoveRowsBelow(stale.last, stale.shift);
        else
            stale.last = -1;
    }
    InvalidateLineSpan(stale.first, stale.last);
}

void CViewScroller::AdjustTopLine(const CPositionUpdate& adjust) {
    CPoint top(0, topLine);
    adjust.AdjustPoint(top);
    topLine = top.y;
}

void CViewScroller::InvalidateLineSpan(int first, int last) {
    CRect client = host.GetClientRect();
    std::int64_t rowHeight = view.LineHeight();
    std::int64_t top;
    std::int64_t bottom;
    if (last == -1) {
        top = (std::int64_t(first) - topLine) * rowHeight;
        bottom = client.bottom;
    } else {
        int lo = std::min(first, last);
        int hi = std::max(first, last);
        top = (std::int64_t(lo) - topLine) * rowHeight;
        bottom = (std::int64_t(hi) - topLine + 1) * rowHeight;
    }
    // Rows outside the window need no repainting.
    top = std::max<std::int64_t>(top, client.top);
    bottom = std::min<std::int64_t>(bottom, client.bottom);
    if (top >= bottom) return;
    CRect rect(client.left, int(top), client.right, int(bottom));
    host.InvalidateRect(&rect, false);
}

CPoint CViewScroller::TextToPoint(CPoint pt) {
    std::int64_t x = (std::int64_t(view.ColumnOf(pt.y, pt.x)) - firstColumn) * view.CharWidth() +
                     view.MarginWidth();
    std::int64_t y = (std::int64_t(pt.y) - topLine) * view.LineHeight();
    return CPoint(Saturate(x), Saturate(y));
}

CPoint CViewScroller::PointToText(CPoint p) {
    // Client points may lie anywhere: the one place where a position is taken into the
    // text rather than trusted.
    int lineCount = view.ViewLineCount();
    int line = p.y / view.LineHeight() + topLine;
    line = std::max(std::min(line, lineCount - 1), 0);
    int column = std::max((p.x - view.MarginWidth()) / view.CharWidth() + firstColumn, 0);
    return CPoint(view.Caches().CharAtColumn(line, column, ColumnSnap::HoldingChar), line);
}
