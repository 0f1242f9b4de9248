/*
 * Moves the caret and selection, maps between text positions and window points, and asks for
 * repaints of the rows affected. A text position holds a character index in x and a line in y,
 * while the screen counts columns, so ColumnOf and CharAtColumn stand between the two. A caret
 * command first changes the cursor in `caret`, then FinishMove scrolls to it, redraws the caret
 * and settles the selection. Screen positions are taken relative to `topLine` and `firstColumn`,
 * so scrolling has to come before the caret is placed.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include "editor/view/text_view.h"

namespace {
// Limits a 64-bit coordinate to half the int range, so the cast cannot wrap and a caller can still
// add a modest offset.
int Saturate(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }
}  // namespace

// --- focus

void CTextView::OnSetFocus() {
    focused = true;
    if (HasSelection()) InvalidateLineSpan(caret.SelStart().y, caret.SelEnd().y);
    RefreshCaret();
}

void CTextView::OnKillFocus() {
    focused = false;
    RefreshCaret();
    if (HasSelection()) InvalidateLineSpan(caret.SelStart().y, caret.SelEnd().y);
    // A drag selection ends with the focus; otherwise its timer and the mouse capture would
    // outlive it.
    if (dragSelecting) {
        host.ReleaseCapture();
        host.KillTimer(dragTimer);
        dragSelecting = false;
    }
}

// --- rows, caret and selection

void CTextView::InvalidateLineSpan(int first, int last) {
    CRect client = host.GetClientRect();
    std::int64_t rowHeight = LineHeight();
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

// Leaves the anchor and the selection alone; a caller that wants them to follow sets them itself.
void CTextView::PlaceCursor(CPoint pt) {
    caret.SetCursor(pt);
    caret.SetIdealColumn(ColumnOf(pt.y, pt.x));
    RefreshCaret();
}

void CTextView::MoveCursorKeepingColumn(CPoint pt) {
    caret.SetCursor(pt);
    RefreshCaret();
}

void CTextView::SelectRange(CPoint start, CPoint end) {
    CPoint oldStart = caret.SelStart();
    CPoint oldEnd = caret.SelEnd();
    if (start == oldStart) {
        if (end != oldEnd) InvalidateLineSpan(end.y, oldEnd.y);
    } else {
        InvalidateLineSpan(start.y, end.y);
        InvalidateLineSpan(oldStart.y, oldEnd.y);
    }
    caret.SetSelection(start, end);
}

void CTextView::RefreshCaret() {
    CPoint cursor = caret.Cursor();
    // A cursor scrolled off to the left would otherwise be drawn over the margin.
    if (focused && ColumnOf(cursor.y, cursor.x) >= firstColumn) {
        host.CreateSolidCaret(2, LineHeight());
        host.SetCaretPos(TextToPoint(cursor));
        host.ShowCaret();
    } else {
        host.HideCaret();
    }
}

CPoint CTextView::TextToPoint(CPoint pt) {
    std::int64_t x =
        (std::int64_t(ColumnOf(pt.y, pt.x)) - firstColumn) * CharWidth() + MarginWidth();
    std::int64_t y = (std::int64_t(pt.y) - topLine) * LineHeight();
    return CPoint(Saturate(x), Saturate(y));
}

CPoint CTextView::PointToText(CPoint p) {
    int lineCount = ViewLineCount();
    int line = p.y / LineHeight() + topLine;
    line = std::max(std::min(line, lineCount - 1), 0);
    int column = std::max((p.x - MarginWidth()) / CharWidth() + firstColumn, 0);

    return CPoint(caches.CharAtColumn(line, column, ColumnSnap::HoldingChar), line);
}

// PointToText rounds down to a cell; adding half a cell first picks the nearest character
// boundary. With cells 8 wide, offset 5 becomes 13 and lands in column 1, while 3 becomes 7 and
// stays in column 0.
CPoint CTextView::NudgeHalfChar(CPoint p) {
    p.x += CharWidth() / 2;
    return p;
}

void CTextView::ScrollIntoView(CPoint pt) {
    int lineCount = ViewLineCount();
    int top = topLine;
    if (pt.y >= top + VisibleLineCount()) top = pt.y - VisibleLineCount() + 1;
    // Tested against the `top` just computed, which also corrects a window with no whole row,
    // where the step above goes one line too far.
    if (pt.y < top) top = pt.y;
    top = std::max(top, 0);
    top = std::min(top, lineCount - 1);
    SetTopLine(top, true);

    int c = ColumnOf(pt.y, pt.x);
    int first = firstColumn;
    // A caret just after the last whole visible column does not scroll.
    if (c > first + VisibleColumnCount()) first = c - VisibleColumnCount();
    if (c < first) first = c;
    if (ScrollToColumn(first, true)) SyncHorzScrollBar(true);
}

// --- movement

void CTextView::FinishMove(bool extend, bool setIdealColumn) {
    CPoint cursor = caret.Cursor();
    // Up and Down pass false, so the column they aim at survives crossing shorter lines.
    if (setIdealColumn) caret.SetIdealColumn(ColumnOf(cursor.y, cursor.x));
    ScrollIntoView(cursor);
    RefreshCaret();
    // The anchor must join the cursor before SelectRange, or a plain move would leave a selection
    // behind.
    if (!extend) caret.SetAnchor(cursor);
    SelectRange(caret.Anchor(), cursor);
}

void CTextView::CaretLeft(bool extend) {
    if (!caret.CollapseTo(true, extend)) caret.StepLeft(*this);
    FinishMove(extend, true);
}

void CTextView::CaretRight(bool extend) {
    if (!caret.CollapseTo(false, extend)) caret.StepRight(*this);
    FinishMove(extend, true);
}

void CTextView::CaretWordLeft(bool extend) {
    // A plain word move with a selection acts as Left does instead of looking for a word.
    if (HasSelection() && !extend) {
        CaretLeft(false);
        return;
    }
    if (!caret.WordLeft(*this)) return;
    FinishMove(extend, true);
}

void CTextView::CaretWordRight(bool extend) {
    if (HasSelection() && !extend) {
        CaretRight(false);
        return;
    }
    bool emptyLine = false;
    if (!caret.WordRight(*this, emptyLine)) return;
    // An empty line: step over it like Right does.
    if (emptyLine) {
        CaretRight(extend);
        return;
    }
    FinishMove(extend, true);
}

void CTextView::CaretUp(bool extend) {
    caret.CollapseTo(true, extend);
    caret.LineUp(*this);
    FinishMove(extend, false);
}

void CTextView::CaretDown(bool extend) {
    caret.CollapseTo(false, extend);
    caret.LineDown(*this);
    FinishMove(extend, false);
}

void CTextView::CaretPageUp(bool extend) {
    int lineCount = ViewLineCount();
    int page = VisibleLineCount();
    // Both ends are clamped: a window less than a row high has a page of zero lines.
    SetTopLine(std::clamp(topLine - page + 1, 0, lineCount - 1), true);
    CPoint cursor = caret.Cursor();
    cursor.y = std::clamp(cursor.y - (page - 1), 0, lineCount - 1);
    // The index comes from another line and may fall inside a multi-byte character of this one.
    cursor.x = CCaretSelection::CharStart(*this, cursor.y, cursor.x);
    caret.SetCursor(cursor);
    FinishMove(extend, true);
}

void CTextView::CaretPageDown(bool extend) {
    int lineCount = ViewLineCount();
    int page = VisibleLineCount();
    SetTopLine(std::clamp(topLine + page - 1, 0, lineCount - 1), true);
    CPoint cursor = caret.Cursor();
    cursor.y = std::clamp(cursor.y + page - 1, 0, lineCount - 1);
    cursor.x = CCaretSelection::CharStart(*this, cursor.y, cursor.x);
    caret.SetCursor(cursor);
    FinishMove(extend, true);
}

void CTextView::CaretLineEnd(bool extend) {
    int line = caret.Cursor().y;
    caret.SetCursor(CPoint(ViewLineLength(line), line));
    FinishMove(extend, true);
}

void CTextView::CaretLineStart(bool extend) {
    caret.Home(*this);
    FinishMove(extend, true);
}

void CTextView::CaretTextStart(bool extend) {
    caret.SetCursor(CPoint(0, 0));
    FinishMove(extend, true);
}

void CTextView::CaretTextEnd(bool extend) {
    int last = ViewLineCount() - 1;
    caret.SetCursor(CPoint(ViewLineLength(last), last));
    FinishMove(extend, true);
}

void CTextView::ScrollLineUp() {
    if (topLine > 0) SetTopLine(topLine - 1, false);
}

void CTextView::ScrollLineDown() {
    // The last line may become the top one; the cursor is not moved.
    if (topLine < ViewLineCount() - 1) SetTopLine(topLine + 1, false);
}
