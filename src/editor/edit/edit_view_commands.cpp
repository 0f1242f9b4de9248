// Delete, Backspace, Tab and Untab, cut and paste, undo and redo.
#include "editor/edit/edit_view_commands.h"

#include <string>

#include "editor/edit/edit_view.h"
#include "editor/text/text_buffer.h"
#include "res/command_ids.h"

void AddEditViewCommands(CCommandTarget& table, CEditView& view) {
    table.Handle(ID_EDIT_DELETE, [&view] { view.DeleteChar(); });
    table.Handle(ID_EDIT_DELETE_BACK, [&view] { view.DeleteCharBack(); });
    table.Handle(ID_EDIT_TAB, [&view] { view.InsertTab(); });
    table.Handle(ID_EDIT_UNTAB, [&view] { view.RemoveTab(); });
    table.Handle(ID_EDIT_SWITCH_OVRMODE, [&view] { view.ToggleOverwriteMode(); });
    // The rule sets the check mark; the command itself is always available.
    table.Update(ID_EDIT_SWITCH_OVRMODE, [&view](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(view.IsOverwriteMode());
    });
    table.Handle(ID_EDIT_CUT, [&view] { view.Cut(); });
    table.Update(ID_EDIT_CUT, [&view](CmdUI& ui) { ui.Enable(view.HasSelection()); });
    table.Handle(ID_EDIT_PASTE, [&view] { view.Paste(); });
    table.Update(ID_EDIT_PASTE, [&view](CmdUI& ui) { ui.Enable(view.ClipboardHasText()); });
    table.Handle(ID_EDIT_UNDO, [&view] { view.UndoStep(); });
    table.Update(ID_EDIT_UNDO,
                 [&view](CmdUI& ui) { ui.Enable(view.Buffer() && view.Buffer()->CanUndo()); });
    table.Handle(ID_EDIT_REDO, [&view] { view.RedoStep(); });
    table.Update(ID_EDIT_REDO,
                 [&view](CmdUI& ui) { ui.Enable(view.Buffer() && view.Buffer()->CanRedo()); });
}

// --- deleting

void CEditView::DeleteChar() {
    if (!QueryEditable()) return;
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    if (start == end) {
        if (end.x >= ViewLineLength(end.y)) {
            if (end.y >= ViewLineCount() - 1) return;
            end = CPoint(0, end.y + 1);  // the line break
        } else {
            end.x = NextCharPos(end.y, end.x);
        }
    }
    CollapseAt(start);
    Buffer()->DeleteRange(this, start.y, start.x, end.y, end.x);
}

void CEditView::DeleteCharBack() {
    if (HasSelection()) {
        DeleteChar();
        return;
    }
    if (!QueryEditable()) return;
    CPoint old = CursorPos();
    CPoint at = old;
    if (at.x > 0) {
        at.x = PrevCharPos(at.y, at.x);
    } else {
        if (at.y == 0) return;
        at = CPoint(ViewLineLength(at.y - 1), at.y - 1);
    }
    CollapseAt(at);
    Buffer()->DeleteRange(this, at.y, at.x, old.y, old.x);
}

// --- tab and untab

bool CEditView::IsBlockSelection() {
    if (!HasSelection()) return false;
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    return start.y != end.y;
}

void CEditView::SelectBlock(int& first, int& last) {
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    first = start.y;
    last = end.y;
    start.x = 0;
    if (end.x > 0) {
        if (end.y == ViewLineCount() - 1)
            end.x = ViewLineLength(end.y);
        else
            end = CPoint(0, end.y + 1);
    } else {
        --last;
    }
    // The anchor stays where it is.
    SelectRange(start, end);
    PlaceCursor(end);
    ScrollIntoView(end);
}

void CEditView::IndentLines(int first, int last) {
    // One scroll-bar update for the whole block rather than one per line.
    LockHorzBar(true);
    int endLine = 0;
    int endChar = 0;
    for (int line = first; line <= last; ++line)
        Buffer()->InsertString(this, line, 0, "\t", endLine, endChar);
    LockHorzBar(false);
    SyncHorzScrollBar(false);
}

void CEditView::OutdentLines(int first, int last) {
    LockHorzBar(true);
    int tab = TabSize();
    for (int line = first; line <= last; ++line) {
        int length = ViewLineLength(line);
        if (length <= 0) continue;
        const char* chars = ViewLineText(line);
        // Up to a tab's width of spaces, or fewer spaces and the tab they lead to.
        int n = 0;
        while (n < tab && n < length && chars[n] == ' ') ++n;
        if (n < tab && n < length && chars[n] == '\t') ++n;
        if (n > 0) Buffer()->DeleteRange(this, line, 0, line, n);
    }
    LockHorzBar(false);
    SyncHorzScrollBar(false);
}

void CEditView::ChangeBlockIndent(void (CEditView::*change)(int, int)) {
    // One undo step over the whole block.
    Buffer()->OpenUndoGroup(false);
    int first = 0;
    int last = 0;
    SelectBlock(first, last);
    (this->*change)(first, last);
    Buffer()->CloseUndoGroup();
}

void CEditView::InsertTab() {
    if (!QueryEditable()) return;
    if (IsBlockSelection()) {
        ChangeBlockIndent(&CEditView::IndentLines);
        return;
    }

    CPoint at = CursorPos();
    int length = ViewLineLength(at.y);
    if (overwriteMode && at.x < length) {
        // Overwrite mode moves to the next tab stop instead of changing the text, but
        // never past a tab character.
        const char* chars = ViewLineText(at.y);
        int column = ColumnOf(at.y, at.x);
        int stop = column + TabSize() - column % TabSize();
        while (column < stop && at.x < length) {
            bool tab = chars[at.x] == '\t';
            int width = 1;
            at.x += tab_columns::Step(chars, length, at.x, column, TabSize(), Encoding(), width);
            column += width;
            if (tab) break;
        }
        CollapseAt(at);
        return;
    }

    Buffer()->OpenUndoGroup(false);
    DeleteSelection();
    at = CursorPos();
    int endLine = at.y;
    int endChar = at.x;
    Buffer()->InsertString(this, at.y, at.x, "\t", endLine, endChar);
    CollapseAt(CPoint(endChar, endLine));
    Buffer()->CloseUndoGroup();
}

void CEditView::RemoveTab() {
    if (!QueryEditable()) return;
    if (IsBlockSelection()) {
        ChangeBlockIndent(&CEditView::OutdentLines);
        return;
    }

    // Without a block, the caret goes back to the previous tab stop; the text stays.
    CPoint at = CursorPos();
    if (at.x == 0) return;
    int tab = TabSize();
    int column = ColumnOf(at.y, at.x);
    int target = column / tab * tab;
    if (target == column && target > 0) target -= tab;
    const char* chars = ViewLineText(at.y);
    int length = ViewLineLength(at.y);
    int walked = 0;
    int running = 0;
    while (running < target && walked < length) {
        int width = 1;
        walked += tab_columns::Step(chars, length, walked, running, tab, Encoding(), width);
        running += width;
    }
    CollapseAt(CPoint(walked, at.y));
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
