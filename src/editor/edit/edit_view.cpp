// Window events, command routing, buffer notices and dragging for the editing view.
#include "editor/edit/edit_view.h"

#include "editor/edit/edit_view_commands.h"
#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"
#include "res/command_ids.h"

CEditView::CEditView(WindowHost& host) : CTextView(host) { AddEditViewCommands(Commands(), *this); }

// --- mouse buttons

void CEditView::OnLButtonDown(CPoint p) {
    leftButtonDown = true;
    CTextView::OnLButtonDown(p);
}

void CEditView::OnLButtonUp(CPoint p) {
    leftButtonDown = false;
    CTextView::OnLButtonUp(p);
}

void CEditView::OnLButtonDblClk(CPoint p) {
    // The second press of a double click arrives as this, not as a button-down.
    leftButtonDown = true;
    CTextView::OnLButtonDblClk(p);
}

void CEditView::OnMouseMove(CPoint p) {
    bool dragStarts = IsPreparingDrag();
    CTextView::OnMouseMove(p);
    // The drag loop takes the button's release for itself; by the time it returns the
    // button is up, and no button-up reaches the view.
    if (dragStarts) leftButtonDown = false;
}

void CEditView::OnRButtonDown(CPoint p) {
    rightButtonDown = true;
    CTextView::OnRButtonDown(p);
}

void CEditView::OnRButtonUp(CPoint) { rightButtonDown = false; }

void CEditView::OnKillFocus() {
    // A release that happens elsewhere never comes back here; without the focus the
    // view types nothing anyway, and it must not come back deaf to the keyboard.
    leftButtonDown = false;
    rightButtonDown = false;
    CTextView::OnKillFocus();
}

// --- commands

bool CEditView::OnUpdateCommandCheck(int id, bool& checked) {
    return Commands().RuleChecks(id, checked);
}

// --- buffer and drag

void CEditView::OnDragFinished(int effect) {
    if (effect != DROPEFFECT_MOVE || !IsDraggingText() || !Buffer()) return;
    CPoint begin;
    CPoint end;
    DraggedRange(begin, end);
    // The drag's undo group is still open, so this deletion joins the drag's step.
    Buffer()->DeleteRange(this, begin.y, begin.x, end.y, end.x);
}

bool CEditView::QueryEditable() const {
    // A buffer that was never initialised has no line to put text on.
    return Buffer() && !Buffer()->IsReadOnly() && Buffer()->LineCount() > 0;
}

// --- shared steps

void CEditView::CollapseAt(CPoint pt) {
    PlaceAnchor(pt);
    SelectRange(pt, pt);
    PlaceCursor(pt);
    ScrollIntoView(pt);
}

bool CEditView::DeleteSelection() {
    if (!HasSelection()) return false;
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    CollapseAt(start);
    Buffer()->DeleteRange(this, start.y, start.x, end.y, end.x);
    return true;
}
