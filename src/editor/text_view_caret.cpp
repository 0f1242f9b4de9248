/*
 * Moves the caret through the text, keeps the selection and the scroll position in step with it,
 * and converts between window pixels and text positions. A text position is a CPoint with the line
 * in y and a character index in x, while columns count cells after tabs are expanded. The key
 * movements change cursorPos and finish in FinishMove, which scrolls, redraws the caret and sets
 * the selection from anchorPos to cursorPos. selStart and selEnd keep the direction of the
 * selection; drawSelStart and drawSelEnd hold the same ends in text order, as of the last
 * NormalizeSelection.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include "editor/text_view.h"

namespace {
// Matches ASCII only, so a byte of 0x80 or above is no word character and counts as punctuation in
// IsPunct.
bool IsWordChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool IsPunct(unsigned char c) { return !IsWordChar(c) && !IsBlank(c); }

// Half the int range leaves callers room to add a modest offset without overflowing.
int Saturate(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }
}  // namespace

// --- focus

void CTextView::OnSetFocus() {
    // Set before RefreshCaret, which shows the caret only while this is true.
    focused = true;
    if (HasSelection()) InvalidateLineSpan(selStart.y, selEnd.y);
    RefreshCaret();
}

void CTextView::OnKillFocus() {
    focused = false;
    RefreshCaret();
    if (HasSelection()) InvalidateLineSpan(selStart.y, selEnd.y);
    // Losing focus in the middle of a drag must undo what StartMouseSelection set up, or the
    // capture and timer would outlive the drag. The selection stays as it was.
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

void CTextView::PlaceCursor(CPoint pt) {
    // Leaves the anchor, selection and scroll position alone.
    cursorPos = pt;
    idealColumn = ColumnOf(pt.y, pt.x);
    RefreshCaret();
}

void CTextView::SelectRange(CPoint start, CPoint end) {
    if (start == selStart) {
        if (end != selEnd) InvalidateLineSpan(end.y, selEnd.y);
    } else {
        InvalidateLineSpan(start.y, end.y);
        InvalidateLineSpan(selStart.y, selEnd.y);
    }
    selStart = start;
    selEnd = end;
}

void CTextView::NormalizeSelection() {
    // SelectRange does not update the ordered pair, so call this before reading it.
    if (PointBefore(selEnd, selStart)) {
        drawSelStart = selEnd;
        drawSelEnd = selStart;
    } else {
        drawSelStart = selStart;
        drawSelEnd = selEnd;
    }
}

void CTextView::SelectionBounds(CPoint& start, CPoint& end) {
    NormalizeSelection();
    start = drawSelStart;
    end = drawSelEnd;
}

bool CTextView::SelectionContains(CPoint pt) const {
    // The range is half-open: a selection from 3 to 6 on one line contains 3, 4 and 5, and an
    // empty one contains nothing. When it spans lines, the first line counts from its start
    // onwards, including the position after the last character, which stands for the line break.
    if (pt.y < drawSelStart.y || pt.y > drawSelEnd.y) return false;
    if (drawSelStart.y == drawSelEnd.y) return drawSelStart.x <= pt.x && pt.x < drawSelEnd.x;
    if (pt.y == drawSelStart.y) return pt.x >= drawSelStart.x;
    if (pt.y == drawSelEnd.y) return pt.x < drawSelEnd.x;
    return true;
}

void CTextView::RefreshCaret() {
    // A caret scrolled off to the left would land in the margin, so it is hidden instead.
    if (focused && ColumnOf(cursorPos.y, cursorPos.x) >= firstColumn) {
        host.CreateSolidCaret(2, LineHeight());
        host.SetCaretPos(TextToPoint(cursorPos));
        host.ShowCaret();
    } else {
        host.HideCaret();
    }
}

CPoint CTextView::TextToPoint(CPoint pt) {
    // With firstColumn 2, cells of 8 pixels and a margin of 20, column 12 gives x = 100. Positions
    // out of view give points outside the window, even negative ones.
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

    int length = ViewLineLength(line);
    const char* chars = ViewLineText(line);
    int tab = TabSize();
    int col = 0;
    for (int i = 0; i < length; ++i) {
        // A tab runs to the next multiple of the tab size. With size 4, the tab in "a\tb" covers
        // columns 1 to 3, so column 2 gives index 1. Columns past the end give the line's length.
        col = chars[i] == '\t' ? col + tab - col % tab : col + 1;
        if (col > column) return CPoint(i, line);
    }
    return CPoint(length, line);
}

CPoint CTextView::NudgeHalfChar(CPoint p) {
    // Makes PointToText round to the nearest gap between characters. With 8-pixel cells, a click 3
    // pixels into a character lands before it and one 5 pixels in lands after it.
    p.x += CharWidth() / 2;
    return p;
}

CPoint CTextView::WordStartAt(CPoint pt) {
    // Looks at the character before the position, while WordEndAt looks at the one on it. Away
    // from a word both return pt unchanged, and neither leaves the line.
    const char* chars = ViewLineText(pt.y);
    while (pt.x > 0 && IsWordChar(static_cast<unsigned char>(chars[pt.x - 1]))) --pt.x;
    return pt;
}

CPoint CTextView::WordEndAt(CPoint pt) {
    int length = ViewLineLength(pt.y);
    const char* chars = ViewLineText(pt.y);
    while (pt.x < length && IsWordChar(static_cast<unsigned char>(chars[pt.x]))) ++pt.x;
    return pt;
}

void CTextView::ScrollIntoView(CPoint pt) {
    int lineCount = ViewLineCount();
    int top = topLine;
    if (pt.y >= top + VisibleLineCount()) top = pt.y - VisibleLineCount() + 1;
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
    // Up and Down pass false, so the column they aim for survives a pass through shorter lines.
    // Scrolling precedes RefreshCaret because the caret's pixel position depends on topLine and
    // firstColumn.
    if (setIdealColumn) idealColumn = ColumnOf(cursorPos.y, cursorPos.x);
    ScrollIntoView(cursorPos);
    RefreshCaret();
    if (!extend) anchorPos = cursorPos;
    SelectRange(anchorPos, cursorPos);
}

void CTextView::CollapseOrStay(bool toStart, bool extend, bool& collapsed) {
    // Without extend, a selection collapses to one of its ends. Left and Right then stop there,
    // while Up and Down still step on from that end.
    NormalizeSelection();
    collapsed = HasSelection() && !extend;
    if (collapsed) cursorPos = toStart ? drawSelStart : drawSelEnd;
}

void CTextView::CaretLeft(bool extend) {
    bool collapsed;
    CollapseOrStay(true, extend, collapsed);
    if (!collapsed) {
        if (cursorPos.x > 0) {
            --cursorPos.x;
        } else if (cursorPos.y > 0) {
            --cursorPos.y;
            cursorPos.x = ViewLineLength(cursorPos.y);
        }
    }
    FinishMove(extend, true);
}

void CTextView::CaretRight(bool extend) {
    bool collapsed;
    CollapseOrStay(false, extend, collapsed);
    if (!collapsed) {
        if (cursorPos.x < ViewLineLength(cursorPos.y)) {
            ++cursorPos.x;
        } else if (cursorPos.y < ViewLineCount() - 1) {
            cursorPos = CPoint(0, cursorPos.y + 1);
        }
    }
    FinishMove(extend, true);
}

void CTextView::CaretWordLeft(bool extend) {
    NormalizeSelection();
    if (HasSelection() && !extend) {
        CaretLeft(false);
        return;
    }
    CPoint pos = cursorPos;
    if (pos.x == 0) {
        if (pos.y == 0) return;
        --pos.y;
        pos.x = ViewLineLength(pos.y);
    }
    // Skips blanks, then one run of word characters or of punctuation: in "foo  bar" the caret
    // goes from 8 to 5, then to 0. The pos.x test must come first in each loop, since before()
    // reads the character to the left.
    const char* chars = ViewLineText(pos.y);
    auto before = [&] { return static_cast<unsigned char>(chars[pos.x - 1]); };
    while (pos.x > 0 && IsBlank(before())) --pos.x;
    if (pos.x > 0) {
        unsigned char k = before();
        --pos.x;
        if (IsWordChar(k)) {
            while (pos.x > 0 && IsWordChar(before())) --pos.x;
        } else {
            while (pos.x > 0 && IsPunct(before())) --pos.x;
        }
    }
    cursorPos = pos;
    FinishMove(extend, true);
}

void CTextView::CaretWordRight(bool extend) {
    NormalizeSelection();
    if (HasSelection() && !extend) {
        CaretRight(false);
        return;
    }
    CPoint pos = cursorPos;
    // At a line's end the move goes on into the next line and past its first word: with "cd ef"
    // below, the caret lands at 3.
    if (pos.x == ViewLineLength(pos.y)) {
        if (pos.y == ViewLineCount() - 1) return;
        pos = CPoint(0, pos.y + 1);
    }
    int length = ViewLineLength(pos.y);
    if (pos.x == length) {
        // An empty line: step over it like Right does.
        cursorPos = pos;
        CaretRight(extend);
        return;
    }
    const char* chars = ViewLineText(pos.y);
    auto at = [&] { return static_cast<unsigned char>(chars[pos.x]); };
    // Passes one run, then the blanks after it, so in "foo  bar" it goes from 0 to 5. Starting on
    // a blank, only blanks are skipped.
    if (IsWordChar(at())) {
        while (pos.x < length && IsWordChar(at())) ++pos.x;
    } else {
        while (pos.x < length && IsPunct(at())) ++pos.x;
    }
    while (pos.x < length && IsBlank(at())) ++pos.x;
    cursorPos = pos;
    FinishMove(extend, true);
}

void CTextView::CaretUp(bool extend) {
    bool collapsed;
    CollapseOrStay(true, extend, collapsed);
    if (cursorPos.y > 0) {
        // -1 means no column is remembered yet.
        if (idealColumn == -1) idealColumn = ColumnOf(cursorPos.y, cursorPos.x);
        --cursorPos.y;
        cursorPos.x = std::min(CharAtColumn(cursorPos.y, idealColumn), ViewLineLength(cursorPos.y));
    }
    FinishMove(extend, false);
}

void CTextView::CaretDown(bool extend) {
    bool collapsed;
    CollapseOrStay(false, extend, collapsed);
    if (cursorPos.y < ViewLineCount() - 1) {
        if (idealColumn == -1) idealColumn = ColumnOf(cursorPos.y, cursorPos.x);
        ++cursorPos.y;
        cursorPos.x = std::min(CharAtColumn(cursorPos.y, idealColumn), ViewLineLength(cursorPos.y));
    }
    FinishMove(extend, false);
}

void CTextView::CaretPageUp(bool extend) {
    int lineCount = ViewLineCount();
    int page = VisibleLineCount();
    // Both ends are clamped: a window less than a row high has a page of zero lines.
    SetTopLine(std::clamp(topLine - page + 1, 0, lineCount - 1), true);
    // Moving by one less than a page keeps one row of overlap: 20 visible rows move view and caret
    // by 19.
    cursorPos.y = std::clamp(cursorPos.y - (page - 1), 0, lineCount - 1);
    cursorPos.x = std::min(cursorPos.x, ViewLineLength(cursorPos.y));
    FinishMove(extend, true);
}

void CTextView::CaretPageDown(bool extend) {
    int lineCount = ViewLineCount();
    int page = VisibleLineCount();
    SetTopLine(std::clamp(topLine + page - 1, 0, lineCount - 1), true);
    cursorPos.y = std::clamp(cursorPos.y + page - 1, 0, lineCount - 1);
    // Keeps the character index rather than idealColumn, which FinishMove then sets anew.
    cursorPos.x = std::min(cursorPos.x, ViewLineLength(cursorPos.y));
    FinishMove(extend, true);
}

void CTextView::CaretLineEnd(bool extend) {
    cursorPos.x = ViewLineLength(cursorPos.y);
    FinishMove(extend, true);
}

void CTextView::CaretLineStart(bool extend) {
    // With two leading blanks, Home goes from 5 to 2, then to 0, then to 2 again. A line of blanks
    // only goes to 0.
    int length = ViewLineLength(cursorPos.y);
    const char* chars = ViewLineText(cursorPos.y);
    int h = 0;
    while (h < length && IsBlank(static_cast<unsigned char>(chars[h]))) ++h;
    // Repeated Home toggles between the first non-blank character and column 0.
    cursorPos.x = (h == length || cursorPos.x == h) ? 0 : h;
    FinishMove(extend, true);
}

void CTextView::CaretTextStart(bool extend) {
    cursorPos = CPoint(0, 0);
    FinishMove(extend, true);
}

void CTextView::CaretTextEnd(bool extend) {
    int last = ViewLineCount() - 1;
    cursorPos = CPoint(ViewLineLength(last), last);
    FinishMove(extend, true);
}

void CTextView::ScrollLineUp() {
    // Moves the view only; the caret may go out of sight until the next movement scrolls back to
    // it.
    if (topLine > 0) SetTopLine(topLine - 1, false);
}

void CTextView::ScrollLineDown() {
    if (topLine < ViewLineCount() - 1) SetTopLine(topLine + 1, false);
}
