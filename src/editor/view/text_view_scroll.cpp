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
}  // namespace

void CTextView::ScrollRows(int oldTop, int newTop) {
    host.ScrollWindow(0, ScrollPixels(oldTop, newTop, LineHeight()), nullptr);
}

void CTextView::MoveRowsBelow(int last, int shift) {
    // The rows that followed the change keep their pixels; they only move. The area
    // reaches from where they were or are now, whichever is higher, to the bottom.
    const CRect client = host.GetClientRect();
    const std::int64_t top =
        (std::int64_t(std::min(last - shift, last)) + 1 - topLine) * LineHeight();
    if (top >= client.bottom) return;
    const CRect area(client.left, int(top), client.right, client.bottom);
    host.ScrollWindow(0, ScrollPixels(shift, 0, LineHeight()), &area);
}

void CTextView::ScrollColumns(int oldFirst, int newFirst) {
    // The margin stays where it is.
    CRect client = host.GetClientRect();
    CRect textArea(client.left + MarginWidth(), client.top, client.right, client.bottom);
    host.ScrollWindow(ScrollPixels(oldFirst, newFirst, CharWidth()), 0, &textArea);
}

void CTextView::SetTopLine(int newTop, bool updateNow) {
    if (newTop == topLine) return;
    int old = topLine;
    topLine = newTop;
    ScrollRows(old, newTop);
    if (updateNow) host.UpdateWindow();
    SyncVertScrollBar(true);
}

void CTextView::ScrollToTopLine(int line) {
    SetTopLine(std::max(0, std::min(line, ViewLineCount() - 1)), false);
    RefreshCaret();
}

bool CTextView::ScrollToColumn(int newFirst, bool updateNow) {
    newFirst = std::max(std::min(newFirst, WidestLine() - 1), 0);
    if (newFirst == firstColumn) return false;
    int old = firstColumn;
    firstColumn = newFirst;
    ScrollColumns(old, newFirst);
    if (updateNow) host.UpdateWindow();
    RefreshCaret();
    return true;
}

void CTextView::SyncVertScrollBar(bool positionOnly) {
    if (positionOnly) {
        ScrollInfo info = host.GetScrollInfo(true);
        info.pos = topLine;
        host.SetScrollInfo(true, info);
        return;
    }
    int lineCount = ViewLineCount();
    if (VisibleLineCount() >= lineCount && topLine > 0) {
        topLine = 0;
        host.InvalidateRect(nullptr, true);
    }
    ScrollInfo info;
    info.min = 0;
    info.max = lineCount - 1;
    info.page = VisibleLineCount();
    info.pos = topLine;
    info.trackPos = topLine;
    host.SetScrollInfo(true, info);
}

void CTextView::SyncHorzScrollBar(bool positionOnly) {
    if (positionOnly) {
        ScrollInfo info = host.GetScrollInfo(false);
        info.pos = firstColumn;
        host.SetScrollInfo(false, info);
        return;
    }
    int widest = WidestLine();
    if (VisibleColumnCount() >= widest && firstColumn > 0) {
        firstColumn = 0;
        host.InvalidateRect(nullptr, true);
        RefreshCaret();
    }
    ScrollInfo info;
    info.min = 0;
    info.max = widest - 1;  // -1 for a text of empty lines: the bar is disabled
    info.page = VisibleColumnCount();
    info.pos = firstColumn;
    info.trackPos = firstColumn;
    host.SetScrollInfo(false, info);
}

void CTextView::OnVScroll(int code, int pos) {
    int page = host.GetScrollInfo(true).page;
    int lineCount = ViewLineCount();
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
            top = lineCount - VisibleLineCount() + 1;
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

void CTextView::OnHScroll(int code, int pos) {
    int page = host.GetScrollInfo(false).page;
    int widest = WidestLine();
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
            first = widest - VisibleColumnCount() + 1;
            break;
        default:
            return;
    }
    ScrollToColumn(first, true);
    SyncHorzScrollBar(true);
}

void CTextView::OnBufferChanged(CBufferView*, const CPositionUpdate* adjust, std::uint32_t flags,
                                int line) {
    if (flags & UF_RESET) {
        ResetViewState();
        SyncVertScrollBar(false);
        SyncHorzScrollBar(false);
        return;
    }
    CLineCaches::Rows stale = caches.OnTextChanged(flags, line, adjust);
    if (stale.shift != 0) {
        // Only a change that starts in sight moves rows in sight; one above the window
        // changes what every row shows.
        if (stale.first >= topLine)
            MoveRowsBelow(stale.last, stale.shift);
        else
            stale.last = -1;
    }
    InvalidateLineSpan(stale.first, stale.last);

    if (adjust) {
        CPoint cursor = caret.Cursor();
        CPoint anchor = caret.Anchor();
        CPoint start = caret.SelStart();
        CPoint end = caret.SelEnd();
        for (CPoint* pt : {&cursor, &anchor, &start, &end}) adjust->AdjustPoint(*pt);
        caret.SetCursor(cursor);
        caret.SetAnchor(anchor);
        caret.SetSelection(start, end);
        if (draggingText) {
            adjust->AdjustPoint(draggedBegin);
            adjust->AdjustPoint(draggedEnd);
        }
        CPoint top(0, topLine);
        adjust->AdjustPoint(top);
        topLine = top.y;
        RefreshCaret();
    }
    if (flags & UF_VERTRANGE) SyncVertScrollBar(false);
    if (flags & UF_HORZRANGE) {
        caches.ForgetWidest();
        if (!horzBarLocked) SyncHorzScrollBar(false);
    }
}
