#include <algorithm>

#include "editor/text/line_break.h"
#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"

// The position after line `line` including its break: the start of the next line, or
// the end of the text on the last line.
CPoint CTextView::LineEndWithBreak(int line) const {
    if (line < ViewLineCount() - 1) return CPoint(0, line + 1);
    return CPoint(ViewLineLength(line), line);
}

void CTextView::StartMouseSelection(bool words, bool lines) {
    host.SetCapture();
    dragTimer = host.SetTimer(kDragTimerId, kDragTimerInterval);
    wordSelecting = words;
    lineSelecting = lines;
    dragSelecting = true;
}

// Whole words from the anchor to n, in text order.
void CTextView::WordRange(CPoint n, CPoint& start, CPoint& end) {
    CPoint anchor = caret.Anchor();
    if (PointBefore(n, anchor)) {
        start = WordStartAt(n);
        end = WordEndAt(anchor);
    } else {
        start = WordStartAt(anchor);
        end = WordEndAt(n);
    }
}

void CTextView::OnLButtonDown(CPoint p) {
    bool shift = host.IsShiftDown();
    bool ctrl = host.IsCtrlDown();

    if (p.x < MarginWidth()) {
        p = NudgeHalfChar(p);
        if (ctrl) {
            SelectWholeText();
            return;
        }
        CPoint line(0, PointToText(p).y);
        if (!shift) caret.SetAnchor(line);
        CPoint start = LineEndWithBreak(caret.Anchor().y);
        caret.SetCursor(line);
        RefreshCaret();
        ScrollIntoView(line);
        SelectRange(start, line);
        StartMouseSelection(false, true);
        return;
    }

    if (SelectionContains(PointToText(p))) {
        // Moving now drags the selection out; releasing places the caret.
        preparingDrag = true;
        return;
    }
    CPoint cursor = PointToText(NudgeHalfChar(p));
    if (!shift) caret.SetAnchor(cursor);
    CPoint start;
    CPoint end;
    if (ctrl) {
        WordRange(cursor, start, end);
        cursor = end;
    } else {
        start = caret.Anchor();
        end = cursor;
    }
    caret.SetCursor(cursor);
    RefreshCaret();
    ScrollIntoView(cursor);
    SelectRange(start, end);
    StartMouseSelection(ctrl, false);
}

void CTextView::OnMouseMove(CPoint p) {
    if (dragSelecting) {
        bool inMargin = p.x < MarginWidth();
        CPoint n = PointToText(NudgeHalfChar(p));
        CPoint start;
        CPoint end;
        CPoint anchor = caret.Anchor();
        if (lineSelecting) {
            if (inMargin) {
                if (PointBefore(n, anchor)) {
                    start = CPoint(0, n.y);
                    end = LineEndWithBreak(anchor.y);
                } else {
                    start = LineEndWithBreak(n.y);
                    end = CPoint(0, anchor.y);
                }
                caret.SetCursor(CPoint(0, n.y));
                RefreshCaret();
                SelectRange(start, end);
                return;
            }
            // Leaving the margin turns a line selection into a character selection.
            host.SetPointer(PointerShape::IBeam);
            wordSelecting = false;
            lineSelecting = false;
        }
        if (wordSelecting) {
            WordRange(n, start, end);
        } else {
            start = anchor;
            end = n;
        }
        caret.SetCursor(end);
        RefreshCaret();
        SelectRange(start, end);
    }
    if (preparingDrag) {
        // No distance threshold: the first move after the press starts the drag.
        preparingDrag = false;
        StartTextDrag();
    }
}

void CTextView::StartTextDrag() {
    std::optional<std::string> data = MakeDragData();
    if (!data) return;
    // A drag that moves text out is one undo step.
    if (buffer) buffer->OpenUndoGroup(false);
    draggingText = true;
    int effect = host.DoDragDrop(ToUnicodeText(*data), AllowedDragEffects());
    if (effect != DROPEFFECT_NONE) OnDragFinished(effect);
    draggingText = false;
    if (buffer) buffer->CloseUndoGroup();
}

void CTextView::OnLButtonUp(CPoint p) {
    if (dragSelecting) {
        CPoint n = PointToText(NudgeHalfChar(p));
        CPoint anchor = caret.Anchor();
        CPoint start;
        CPoint end;
        if (lineSelecting) {
            if (!PointBefore(n, anchor)) {
                end = CPoint(0, anchor.y);
                start = LineEndWithBreak(n.y);
            } else {
                end = LineEndWithBreak(anchor.y);
                start = CPoint(0, n.y);
            }
            caret.SetCursor(start);
        } else if (wordSelecting) {
            WordRange(n, start, end);
            caret.SetCursor(end);
        } else {
            // The selection ends where the last move or timer tick put the cursor.
            start = anchor;
            end = caret.Cursor();
        }
        ScrollIntoView(caret.Cursor());
        RefreshCaret();
        SelectRange(start, end);
        host.ReleaseCapture();
        host.KillTimer(dragTimer);
        dragSelecting = false;
    }
    if (preparingDrag) {
        preparingDrag = false;
        CPoint cursor = PointToText(NudgeHalfChar(p));
        caret.SetCursor(cursor);
        ScrollIntoView(cursor);
        RefreshCaret();
        SelectRange(cursor, cursor);
    }
}

void CTextView::OnLButtonDblClk(CPoint p) {
    if (dragSelecting) return;
    CPoint at = PointToText(NudgeHalfChar(p));
    caret.SetAnchor(at);
    CPoint start = WordStartAt(at);
    CPoint end = WordEndAt(at);
    caret.SetCursor(end);
    RefreshCaret();
    ScrollIntoView(end);
    SelectRange(start, end);
    StartMouseSelection(true, false);
}

void CTextView::OnRButtonDown(CPoint p) {
    CPoint t = PointToText(NudgeHalfChar(p));
    // A right click inside the selection keeps it for the context menu.
    if (!SelectionContains(t)) {
        caret.SetAnchor(t);
        caret.SetCursor(t);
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

    if (!moved) return;
    CPoint n = PointToText(NudgeHalfChar(p));
    if (n != caret.Cursor()) {
        caret.SetCursor(n);
        RefreshCaret();
    }
    SelectRange(caret.Anchor(), n);
}

void CTextView::OnSetCursor(CPoint p) {
    if (p.x < MarginWidth()) {
        host.SetPointer(PointerShape::Margin);
        return;
    }
    host.SetPointer(SelectionContains(PointToText(p)) ? PointerShape::Arrow : PointerShape::IBeam);
}

// --- clipboard and whole text

void CTextView::CopySelection() {
    if (!HasSelection()) return;
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    std::string text;
    CopyRangeText(start, end, text);
    WriteClipboardText(text);
}

void CTextView::SelectWholeText() {
    int last = ViewLineCount() - 1;
    CPoint end(ViewLineLength(last), last);
    caret.SetCursor(end);
    SelectRange(CPoint(0, 0), end);
    RefreshCaret();
}

bool CTextView::ClipboardHasText() const { return host.ClipboardHasText(); }

std::u16string CTextView::ToUnicodeText(std::string_view text) const {
    return DecodeTextUtf16(ToClipboardText(text), Encoding());
}

bool CTextView::WriteClipboardText(std::string_view text) {
    // Plain clipboard text ends at its first NUL.
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return false;
    return host.WriteClipboardText(ToUnicodeText(text));
}

bool CTextView::ReadClipboardText(std::string& text) {
    std::u16string unicode;
    if (!host.ReadClipboardText(unicode)) return false;
    // A NUL would end the document's line there; the whole text is refused rather than
    // pasted in part. Line breaks become the document's style as the buffer inserts it.
    if (EncodeText(unicode, Encoding(), text) == EncodeStatus::HasNul) {
        host.MessageBox(
            "The clipboard text contains a NUL character, which a document cannot hold. "
            "Nothing was pasted.",
            "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

std::optional<std::string> CTextView::MakeDragData() {
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    if (start == end) return std::nullopt;
    std::string text;
    CopyRangeText(start, end, text);
    draggedBegin = start;
    draggedEnd = end;
    return text;
}
