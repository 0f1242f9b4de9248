/*
 * Turns mouse presses, moves, releases and timer ticks into selections and text drags, and
 * exchanges text with the clipboard. A press either starts a mouse selection, which holds the
 * capture and a timer until the release or loss of focus, or, inside the existing selection, only
 * sets preparingDrag and lets the next move or release decide. While dragSelecting is set,
 * anchorPos stays put and cursorPos follows the pointer, with wordSelecting and lineSelecting
 * choosing the unit. Pixels become text positions through PointToText, usually after
 * NudgeHalfChar.
 */
#include <algorithm>

#include "editor/text_buffer.h"
#include "editor/text_view.h"

// The position after line `line` including its break: the start of the next line, or
// the end of the text on the last line.
CPoint CTextView::LineEndWithBreak(int line) const {
    if (line < ViewLineCount() - 1) return CPoint(0, line + 1);
    return CPoint(ViewLineLength(line), line);
}

void CTextView::StartMouseSelection(bool words, bool lines) {
    // The capture keeps moves and the release coming when the pointer leaves the window, and the
    // timer lets OnTimer scroll while it rests outside. Whatever ends the drag must release both.
    host.SetCapture();
    dragTimer = host.SetTimer(kDragTimerId, kDragTimerInterval);
    wordSelecting = words;
    lineSelecting = lines;
    dragSelecting = true;
}

// Whole words from the anchor to n, in text order.
void CTextView::WordRange(CPoint n, CPoint& start, CPoint& end) {
    // The anchor's word stays selected on either side. In "one two three" with the anchor at 5, n
    // at 1 gives 0 to 7 and n at 9 gives 4 to 13.
    if (PointBefore(n, anchorPos)) {
        start = WordStartAt(n);
        end = WordEndAt(anchorPos);
    } else {
        start = WordStartAt(anchorPos);
        end = WordEndAt(n);
    }
}

void CTextView::OnLButtonDown(CPoint p) {
    bool shift = host.IsShiftDown();
    bool ctrl = host.IsCtrlDown();

    if (p.x < MarginWidth()) {
        p = NudgeHalfChar(p);
        // Selects everything without starting a drag.
        if (ctrl) {
            SelectWholeText();
            return;
        }
        cursorPos = PointToText(p);
        cursorPos.x = 0;
        // With Shift the earlier anchor stays, so the click extends from it.
        if (!shift) anchorPos = cursorPos;
        CPoint start = LineEndWithBreak(anchorPos.y);
        CPoint end(0, cursorPos.y);
        cursorPos = end;
        RefreshCaret();
        ScrollIntoView(cursorPos);
        SelectRange(start, end);
        StartMouseSelection(false, true);
        return;
    }

    NormalizeSelection();
    // No half-character nudge here: the test needs the character under the pointer, whereas
    // placing the caret below needs the nearest gap.
    if (SelectionContains(PointToText(p))) {
        // Moving now drags the selection out; releasing places the caret.
        preparingDrag = true;
        return;
    }
    cursorPos = PointToText(NudgeHalfChar(p));
    if (!shift) anchorPos = cursorPos;
    CPoint start;
    CPoint end;
    // Ctrl takes whole words from the anchor's word to the clicked one and puts the caret after
    // the later of them.
    if (ctrl) {
        if (PointBefore(cursorPos, anchorPos)) {
            start = WordStartAt(cursorPos);
            end = WordEndAt(anchorPos);
        } else {
            start = WordStartAt(anchorPos);
            end = WordEndAt(cursorPos);
        }
        cursorPos = end;
    } else {
        start = anchorPos;
        end = cursorPos;
    }
    RefreshCaret();
    ScrollIntoView(cursorPos);
    SelectRange(start, end);
    StartMouseSelection(ctrl, false);
}

void CTextView::OnMouseMove(CPoint p) {
    if (dragSelecting) {
        bool inMargin = p.x < MarginWidth();
        CPoint n = PointToText(NudgeHalfChar(p));
        CPoint start;
        CPoint end;
        if (lineSelecting) {
            if (inMargin) {
                if (PointBefore(n, anchorPos)) {
                    start = CPoint(0, n.y);
                    end = LineEndWithBreak(anchorPos.y);
                } else {
                    start = LineEndWithBreak(n.y);
                    end = CPoint(0, anchorPos.y);
                }
                cursorPos = CPoint(0, n.y);
                RefreshCaret();
                SelectRange(start, end);
                return;
            }
            // Leaving the margin turns a line selection into a character selection.
            host.SetPointer(PointerShape::IBeam);
            // The flags stay off for the rest of this drag, so returning to the margin does not
            // bring line selection back.
            wordSelecting = false;
            lineSelecting = false;
        }
        if (wordSelecting) {
            WordRange(n, start, end);
        } else {
            start = anchorPos;
            end = n;
        }
        // In word mode this is the later end in text order; otherwise it is the pointer's
        // position, which may lie before the anchor.
        cursorPos = end;
        RefreshCaret();
        SelectRange(start, end);
    }
    if (preparingDrag) {
        // No distance threshold: the first move after the press starts the drag.
        preparingDrag = false;
        // The flag is cleared first, so a move or release handled during or after the drag neither
        // starts another one nor places the caret.
        StartTextDrag();
    }
}

void CTextView::StartTextDrag() {
    std::optional<std::string> data = MakeDragData();
    // Nothing is selected, so there is nothing to drag.
    if (!data) return;
    // A drag that moves text out is one undo step.
    if (buffer) buffer->OpenUndoGroup(false);
    draggingText = true;
    int effect = host.DoDragDrop(*data, AllowedDragEffects());
    // Runs while the undo group is open and draggingText is still set. DROPEFFECT_NONE means that
    // no target took the text.
    if (effect != DROPEFFECT_NONE) OnDragFinished(effect);
    draggingText = false;
    if (buffer) buffer->CloseUndoGroup();
}

void CTextView::OnLButtonUp(CPoint p) {
    if (dragSelecting) {
        CPoint n = PointToText(NudgeHalfChar(p));
        CPoint start;
        CPoint end;
        // The range is worked out again from the release point, which may differ from the last
        // move seen.
        if (lineSelecting) {
            if (!PointBefore(n, anchorPos)) {
                end = CPoint(0, anchorPos.y);
                start = LineEndWithBreak(n.y);
            } else {
                end = LineEndWithBreak(anchorPos.y);
                start = CPoint(0, n.y);
            }
            cursorPos = start;
        } else if (wordSelecting) {
            WordRange(n, start, end);
            cursorPos = end;
        } else {
            // The selection ends where the last move or timer tick put the cursor.
            start = anchorPos;
            end = cursorPos;
        }
        ScrollIntoView(cursorPos);
        RefreshCaret();
        SelectRange(start, end);
        host.ReleaseCapture();
        host.KillTimer(dragTimer);
        dragSelecting = false;
    }
    if (preparingDrag) {
        // No move followed the press, so it was a plain click inside the selection, which now
        // collapses to the caret.
        preparingDrag = false;
        cursorPos = PointToText(NudgeHalfChar(p));
        ScrollIntoView(cursorPos);
        RefreshCaret();
        SelectRange(cursorPos, cursorPos);
    }
}

void CTextView::OnLButtonDblClk(CPoint p) {
    if (dragSelecting) return;
    // The anchor is the clicked position, not the word's start, and WordRange finds the word
    // around it again as the drag goes on. Off a word the selection starts empty, but the drag
    // still goes by words.
    cursorPos = anchorPos = PointToText(NudgeHalfChar(p));
    CPoint start = WordStartAt(cursorPos);
    CPoint end = WordEndAt(cursorPos);
    cursorPos = end;
    RefreshCaret();
    ScrollIntoView(cursorPos);
    SelectRange(start, end);
    StartMouseSelection(true, false);
}

void CTextView::OnRButtonDown(CPoint p) {
    CPoint t = PointToText(NudgeHalfChar(p));
    // A right click inside the selection keeps it for the context menu.
    if (!SelectionContains(t)) {
        anchorPos = cursorPos = t;
        SelectRange(t, t);
        ScrollIntoView(t);
        RefreshCaret();
    }
}

void CTextView::OnTimer(int id) {
    if (id != kDragTimerId) return;
    CPoint p = host.GetCursorPos();
    CRect r = host.GetClientRect();
    int rowHeight = LineHeight();

    // Scrolls one line per tick just outside the window and three when more than a row away: with
    // 16-pixel rows, 5 pixels above the top gives one and 20 gives three.
    int top = topLine;
    if (p.y < r.top)
        top -= p.y < r.top - rowHeight ? 3 : 1;
    else if (p.y >= r.bottom)
        top += p.y >= r.bottom + rowHeight ? 3 : 1;
    top = std::max(top, 0);
    top = std::min(top, ViewLineCount() - 1);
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

    // Without scrolling there is nothing to do, as OnMouseMove follows the pointer. After
    // scrolling, the same pixel lies over other text, so the position is looked up again.
    if (!moved) return;
    CPoint n = PointToText(NudgeHalfChar(p));
    if (n != cursorPos) {
        cursorPos = n;
        RefreshCaret();
    }
    SelectRange(anchorPos, cursorPos);
}

void CTextView::OnSetCursor(CPoint p) {
    if (p.x < MarginWidth()) {
        host.SetPointer(PointerShape::Margin);
        return;
    }
    NormalizeSelection();
    // The same un-nudged test as in OnLButtonDown, so the arrow appears where a press would
    // prepare a drag.
    host.SetPointer(SelectionContains(PointToText(p)) ? PointerShape::Arrow : PointerShape::IBeam);
}

// --- clipboard and whole text

void CTextView::CopySelection() {
    // Copying with no selection leaves the clipboard as it was.
    if (!HasSelection()) return;
    NormalizeSelection();
    std::string text;
    CopyRangeText(drawSelStart, drawSelEnd, text);
    WriteClipboardText(text);
}

void CTextView::SelectWholeText() {
    // Does not scroll, so the caret at the end of the text may be out of sight.
    int last = ViewLineCount() - 1;
    cursorPos = CPoint(ViewLineLength(last), last);
    SelectRange(CPoint(0, 0), cursorPos);
    RefreshCaret();
}

bool CTextView::ClipboardHasText() const { return host.ClipboardHasText(); }

bool CTextView::WriteClipboardText(std::string_view text) {
    // Plain clipboard text ends at its first NUL.
    text = text.substr(0, text.find('\0'));
    // Text that is empty or starts with a NUL leaves the clipboard untouched.
    if (text.empty()) return false;
    return host.WriteClipboardText(text);
}

bool CTextView::ReadClipboardText(std::string& text) {
    if (!host.ReadClipboardText(text)) return false;
    std::size_t nul = text.find('\0');
    // Without a NUL, find returns npos, which resize would reject with an exception.
    if (nul != std::string::npos) text.resize(nul);
    return true;
}

std::optional<std::string> CTextView::MakeDragData() {
    NormalizeSelection();
    if (drawSelStart == drawSelEnd) return std::nullopt;
    std::string text;
    CopyRangeText(drawSelStart, drawSelEnd, text);
    // The range is kept apart from the selection, in text order, so the source of the drag stays
    // known if the selection changes before the drop.
    draggedBegin = drawSelStart;
    draggedEnd = drawSelEnd;
    return text;
}
