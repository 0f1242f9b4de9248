#pragma once

#include "platform/geometry.h"

class CCaretSelection;
class CPositionUpdate;
class CTextView;
class CViewScroller;
class WindowHost;

// Selecting with the mouse and dragging the selection out: a press starts a selection of
// characters, words (Ctrl, a double click) or whole lines (in the margin) that follows the
// mouse, with the window captured and a timer scrolling it while the mouse is outside; a
// press inside the selection drags its text out at the first move instead. The view's
// handlers come here; what they change is the caret and selection.
class CMouseSelection {
public:
    static constexpr int kDragTimerId = 1001;
    static constexpr int kDragTimerInterval = 100;

    CMouseSelection(CTextView& view, WindowHost& host, CCaretSelection& caret,
                    CViewScroller& scroller)
        : view(view), host(host), caret(caret), scroller(scroller) {}

    void OnLButtonDown(CPoint p);
    void OnMouseMove(CPoint p);
    void OnLButtonUp(CPoint p);
    void OnLButtonDblClk(CPoint p);
    void OnRButtonDown(CPoint p);
    void OnTimer(int id);
    void OnSetCursor(CPoint p);

    bool IsSelecting() const { return dragSelecting; }
    // The focus went: a selection in progress ends where it is.
    void CancelSelecting();
    // A new text: no selection is in progress any more.
    void ForgetSelecting() { dragSelecting = false; }

    // The text being dragged out, while the drag runs.
    bool IsPreparingDrag() const { return preparingDrag; }
    bool IsDraggingText() const { return draggingText; }
    void DraggedRange(CPoint& begin, CPoint& end) const {
        begin = draggedBegin;
        end = draggedEnd;
    }
    void SetDraggedRange(CPoint begin, CPoint end) {
        draggedBegin = begin;
        draggedEnd = end;
    }
    // The dragged range moves with a change made while the drag runs.
    void AdjustDragged(const CPositionUpdate& adjust);

private:
    // The position after line `line` including its break.
    CPoint LineEndWithBreak(int line) const;
    void StartSelecting(bool words, bool lines);
    void StopSelecting();
    void WordRange(CPoint n, CPoint& start, CPoint& end);
    void StartTextDrag();

    CTextView& view;
    WindowHost& host;
    CCaretSelection& caret;
    CViewScroller& scroller;
    bool preparingDrag = false;
    bool draggingText = false;
    bool dragSelecting = false;
    bool wordSelecting = false;
    bool lineSelecting = false;
    int dragTimer = 0;
    CPoint draggedBegin, draggedEnd;
};
