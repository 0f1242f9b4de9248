#pragma once

#include <cstdint>

#include "editor/view/text_view.h"

// The text view made editable: typing, the editing commands, cut and paste, undo and
// redo, and the move side of dragging text out. Every change goes through the buffer's
// recording operations, so each one can be undone and every attached view follows it.
// Behaviour is split over edit_view*.cpp: window events and routing here, typing in
// edit_view_typing.cpp, the commands in edit_view_commands.cpp.
class CEditView : public CTextView {
public:
    explicit CEditView(WindowHost& host);

    // --- mouse: the view remembers which buttons are held, since typing is ignored
    // while one is (a character then is almost always a slip of the other hand).
    void OnLButtonDown(CPoint p) override;
    void OnLButtonUp(CPoint p) override;
    void OnLButtonDblClk(CPoint p) override;
    void OnMouseMove(CPoint p) override;
    void OnRButtonDown(CPoint p) override;
    void OnRButtonUp(CPoint p) override;
    void OnKillFocus() override;

    // --- keys and commands
    void OnChar(char32_t ch) override;
    // The check mark of a command: true when the view has a rule for `id` that gives
    // one, then in `checked`. Overwrite mode shows its check mark this way.
    bool OnUpdateCommandCheck(int id, bool& checked);

    // --- buffer and drag
    int AllowedDragEffects() const override { return DROPEFFECT_COPY | DROPEFFECT_MOVE; }
    void OnDragFinished(int effect) override;
    // True when the view has a buffer it may change.
    virtual bool QueryEditable() const;

    bool IsOverwriteMode() const { return overwriteMode; }
    bool IsMouseButtonDown() const { return leftButtonDown || rightButtonDown; }

    // --- the editing operations behind the commands
    void DeleteChar();      // Delete
    void DeleteCharBack();  // Backspace
    void InsertTab();       // Tab: a tab character, or block indent
    void RemoveTab();       // Shift+Tab: back to the previous tab stop, or block outdent
    void ToggleOverwriteMode() { overwriteMode = !overwriteMode; }
    void Cut();
    void Paste();
    void UndoStep();
    void RedoStep();

protected:
    bool overwriteMode = false;

    // Mouse buttons held down over this view, as its own events tell.
    bool leftButtonDown = false;
    bool rightButtonDown = false;

    // Empties the selection at `pt` and puts the caret there, in sight.
    void CollapseAt(CPoint pt);
    // Deletes the selected text, leaving the caret where it began; false without a
    // selection.
    bool DeleteSelection();

private:
    void InsertLineBreak();
    // Block indent and outdent work on a selection over more than one line.
    bool IsBlockSelection();
    // Widens the selection to whole lines and gives the lines a block command changes:
    // the selection's first to its last, except that a selection ending at a line's
    // start leaves that line alone.
    void SelectBlock(int& first, int& last);
    void IndentLines(int first, int last);
    void OutdentLines(int first, int last);
    // Indents or outdents the selected block of lines as one undo step.
    void ChangeBlockIndent(void (CEditView::*change)(int, int));
};
