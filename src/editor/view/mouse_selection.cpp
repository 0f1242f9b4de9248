/*
 * Turns mouse input on a text view into caret moves, selections and text drags. A left press can
 * start a selection, which moves and timer ticks extend from the caret's anchor until the release,
 * or arm a drag when it falls inside the existing selection. Between events the caret holds the
 * anchor and cursor, while a few flags tell whether the selection grows by characters, words or
 * lines and whether a text drag is pending. Pixel points pass through the view to become text
 * positions, with x the place in the line and y the line.
 */
#include "editor/view/mouse_selection.h"

#include <optional>
#include <string>

#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"
#include "editor/view/caret_selection.h"
#include "editor/view/text_view.h"
#include "editor/view/view_scroller.h"

// The start of the next line, or the end of the text on the last line.
CPoint CMouseSelection::LineEndWithBreak(int line) const {
    if (line < view.ViewLineCount() - 1) return CPoint(0, line + 1);
    return CPoint(view.ViewLineLength(line), line);
}

// The capture keeps moves and the release coming when the pointer leaves the window, and the timer
// lets OnTimer scroll while the mouse rests. Each call needs one StopSelecting, as only the latest
// timer id is kept.
void CMouseSelection::StartSelecting(bool words, bool lines) {
    host.SetCapture();
    dragTimer = host.SetTimer(kDragTimerId, kDragTimerInterval);
    wordSelecting = words;
    lineSelecting = lines;
    dragSelecting = true;
}

void CMouseSelection::StopSelecting() {
    host.ReleaseCapture();
    host.KillTimer(dragTimer);
    dragSelecting = false;
}

// Ends the mouse tracking only: the caret and the selected range stay as the last event left them.
void CMouseSelection::CancelSelecting() {
    if (dragSelecting) StopSelecting();
}

// Keeps the dragged range on the same text when the buffer changes during the drag, for instance
// by a drop into it.
void CMouseSelection::AdjustDragged(const CPositionUpdate& adjust) {
    if (!draggingText) return;
    adjust.AdjustPoint(draggedBegin);
    adjust.AdjustPoint(draggedEnd);
}

// Whole words from the anchor to n, in text order.
void CMouseSelection::WordRange(CPoint n, CPoint& start, CPoint& end) {
    CPoint anchor = caret.Anchor();
    // The anchor's own word stays whole on either side. If its word spans 5 to 9 and n lies in a
    // word spanning 0 to 3, the range is 0 to 9.
    if (PointBefore(n, anchor)) {
        start = view.WordStartAt(n);
        end = view.WordEndAt(anchor);
    } else {
        start = view.WordStartAt(anchor);
        end = view.WordEndAt(n);
    }
}

void CMouseSelection::OnLButtonDown(CPoint p) {
    bool shift = host.IsShiftDown();
    bool ctrl = host.IsCtrlDown();

    if (p.x < view.MarginWidth()) {
        p = view.NudgeHalfChar(p);
        if (ctrl) {
            view.SelectWholeText();
            return;
        }
        CPoint line(0, view.PointToText(p).y);
        if (!shift) caret.SetAnchor(line);
        CPoint start = LineEndWithBreak(caret.Anchor().y);
        caret.SetCursor(line);
        view.RefreshCaret();
        view.ScrollIntoView(line);
        view.SelectRange(start, line);
        StartSelecting(false, true);
        return;
    }

    // Tested with the point as it is, not nudged, just as OnSetCursor does, so the arrow pointer
    // shows where a press would arm a drag.
    if (view.SelectionContains(view.PointToText(p))) {
        // Moving now drags the selection out; releasing places the caret.
        preparingDrag = true;
        return;
    }
    CPoint cursor = view.PointToText(view.NudgeHalfChar(p));
    if (!shift) caret.SetAnchor(cursor);
    CPoint start;
    CPoint end;
    // The anchor stays at the clicked character, not at a word edge, so that WordRange can grow
    // the selection either way from it later.
    if (ctrl) {
        WordRange(cursor, start, end);
        cursor = end;
    } else {
        start = caret.Anchor();
        end = cursor;
    }
    caret.SetCursor(cursor);
    view.RefreshCaret();
    view.ScrollIntoView(cursor);
    view.SelectRange(start, end);
    StartSelecting(ctrl, false);
}

void CMouseSelection::OnMouseMove(CPoint p) {
    if (dragSelecting) {
        bool inMargin = p.x < view.MarginWidth();
        CPoint n = view.PointToText(view.NudgeHalfChar(p));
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
                view.RefreshCaret();
                view.SelectRange(start, end);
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
        view.RefreshCaret();
        view.SelectRange(start, end);
    }
    if (preparingDrag) {
        // No distance threshold: the first move after the press starts the drag.
        preparingDrag = false;
        StartTextDrag();
    }
}

// Runs the whole drag before returning. The undo group is open across both the drop and
// OnDragFinished, and the buffer pointer is fetched once so that the same buffer is closed.
void CMouseSelection::StartTextDrag() {
    std::optional<std::string> data = view.MakeDragData();
    if (!data) return;
    CTextBuffer* buffer = view.Buffer();
    // A drag that moves text out is one undo step.
    if (buffer) buffer->OpenUndoGroup(false);
    draggingText = true;
    int effect = host.DoDragDrop(view.ToUnicodeText(*data), view.AllowedDragEffects());
    if (effect != DROPEFFECT_NONE) view.OnDragFinished(effect);
    draggingText = false;
    if (buffer) buffer->CloseUndoGroup();
}

void CMouseSelection::OnLButtonUp(CPoint p) {
    if (dragSelecting) {
        CPoint n = view.PointToText(view.NudgeHalfChar(p));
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
        view.ScrollIntoView(caret.Cursor());
        view.RefreshCaret();
        view.SelectRange(start, end);
        StopSelecting();
    }
    // The press never became a drag, so it counts as a plain click: the caret goes there and the
    // selection becomes empty.
    if (preparingDrag) {
        preparingDrag = false;
        CPoint cursor = view.PointToText(view.NudgeHalfChar(p));
        caret.SetCursor(cursor);
        view.ScrollIntoView(cursor);
        view.RefreshCaret();
        view.SelectRange(cursor, cursor);
    }
}

void CMouseSelection::OnLButtonDblClk(CPoint p) {
    // A selection in progress already holds the capture and a timer; starting again would lose
    // that timer's id.
    if (dragSelecting) return;
    CPoint at = view.PointToText(view.NudgeHalfChar(p));
    caret.SetAnchor(at);
    CPoint start = view.WordStartAt(at);
    CPoint end = view.WordEndAt(at);
    caret.SetCursor(end);
    view.RefreshCaret();
    view.ScrollIntoView(end);
    view.SelectRange(start, end);
    StartSelecting(true, false);
}

void CMouseSelection::OnRButtonDown(CPoint p) {
    CPoint t = view.PointToText(view.NudgeHalfChar(p));
    // A right click inside the selection keeps it for the context menu.
    if (!view.SelectionContains(t)) {
        caret.SetAnchor(t);
        caret.SetCursor(t);
        view.SelectRange(t, t);
        view.ScrollIntoView(t);
        view.RefreshCaret();
    }
}

void CMouseSelection::OnTimer(int id) {
    if (id != kDragTimerId) return;
    CPoint p = host.GetCursorPos();
    // Goes on only when the view scrolled: the text under a resting pointer has then changed, so
    // the position is worked out again.
    if (!scroller.ScrollTowards(p)) return;
    CPoint n = view.PointToText(view.NudgeHalfChar(p));
    if (n != caret.Cursor()) {
        caret.SetCursor(n);
        view.RefreshCaret();
    }
    view.SelectRange(caret.Anchor(), n);
}

void CMouseSelection::OnSetCursor(CPoint p) {
    if (p.x < view.MarginWidth()) {
        host.SetPointer(PointerShape::Margin);
        return;
    }
    host.SetPointer(view.SelectionContains(view.PointToText(p)) ? PointerShape::Arrow
                                                                : PointerShape::IBeam);
}
