#include "editor/edit/edit_view.h"

#include <string>

#include "editor/edit/edit_view_commands.h"
#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"

CEditView::CEditView(WindowHost& host) : CTextView(host) {
    AddEditViewCommands(Commands(), *this, typing);
}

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

// --- keys and commands

void CEditView::OnChar(char32_t c) {
    if (IsMouseButtonDown()) return;
    typing.TypeChar(c);
}

void CEditView::OnComposedText(std::u32string_view chars) {
    if (IsMouseButtonDown()) return;
    typing.TypeText(chars);
}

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

// --- clipboard

void CEditView::Cut() {
    if (!QueryEditable() || !HasSelection()) return;
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    std::string text;
    CopyRangeText(start, end, text);
    // The text goes even if the clipboard refuses it: Cut always deletes.
    WriteClipboardText(text);
    CollapseAt(start);
    Buffer()->DeleteRange(this, start.y, start.x, end.y, end.x);
}

void CEditView::Paste() {
    if (!QueryEditable()) return;
    // Text on the clipboard that cannot be read (it holds a NUL) is refused whole: the
    // selection stays too. An empty clipboard only deletes the selection.
    std::string text;
    bool read = ReadClipboardText(text);
    if (!read && ClipboardHasText()) return;
    // The replaced selection and the pasted text are one step.
    Buffer()->OpenUndoGroup(false);
    DeleteSelection();
    if (read) {
        CPoint at = CursorPos();
        int endLine = at.y;
        int endChar = at.x;
        Buffer()->InsertString(this, at.y, at.x, text, endLine, endChar);
        CollapseAt(CPoint(endChar, endLine));
    }
    Buffer()->CloseUndoGroup();
}

void CEditView::OnMButtonDown(CPoint p) { PasteSelectionAt(PointToText(p)); }

void CEditView::PasteSelectionAt(CPoint at) {
    std::u16string unicode;
    if (!Buffer() || !host.ReadPrimarySelection(unicode) || unicode.empty()) return;
    if (!QueryEditable()) return;
    std::string text;
    if (!PastedText(unicode, "selected text", text)) return;
    Buffer()->OpenUndoGroup(false);
    int endLine = at.y;
    int endChar = at.x;
    Buffer()->InsertString(this, at.y, at.x, text, endLine, endChar);
    CollapseAt(CPoint(endChar, endLine));
    Buffer()->CloseUndoGroup();
}

// --- undo and redo

void CEditView::UndoStep() {
    if (!Buffer() || !Buffer()->CanUndo()) return;
    CPoint caret = CursorPos();
    if (Buffer()->Undo(caret)) CollapseAt(caret);
}

void CEditView::RedoStep() {
    if (!Buffer() || !Buffer()->CanRedo()) return;
    CPoint caret = CursorPos();
    if (Buffer()->Redo(caret)) CollapseAt(caret);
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
