#pragma once

#include <cstdint>

#include "editor/edit/typing.h"
#include "editor/view/text_view.h"

// The text view made editable: typing, the editing commands, cut and paste, undo and
// redo, and the move side of dragging text out. Every change goes through the buffer's
// recording operations, so each one can be undone and every attached view follows it.
// What the typing keys do to the text is its part Typing; its commands go into the
// view's command table (AddEditViewCommands).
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
    void OnMButtonDown(CPoint p) override;
    void OnKillFocus() override;

    // --- keys and commands
    void OnChar(char32_t ch) override;
    // What an input method commits: typed as one step.
    void OnComposedText(std::u32string_view chars);
    // The check mark of a command: true when the view has a rule for `id` that gives
    // one, then in `checked`. Overwrite mode shows its check mark this way.
    bool OnUpdateCommandCheck(int id, bool& checked);

    // --- buffer and drag
    int AllowedDragEffects() const override { return DROPEFFECT_COPY | DROPEFFECT_MOVE; }
    void OnDragFinished(int effect) override;
    // True when the view has a buffer it may change.
    virtual bool QueryEditable() const;
    // Typing aids the user may switch on (none by default): Enter keeps the previous
    // line's leading blanks and tabs; Tab puts in blanks to the next tab stop.
    virtual bool KeepsIndentation() const { return false; }
    virtual bool TabInsertsSpaces() const { return false; }

    bool IsOverwriteMode() const { return overwriteMode; }
    bool IsMouseButtonDown() const { return leftButtonDown || rightButtonDown; }
    // The caret shows the mode: a block over the character typing replaces.
    void ToggleOverwriteMode() {
        overwriteMode = !overwriteMode;
        RefreshCaret();
    }
    bool BlockCaret() const override { return overwriteMode; }

    // --- the editing operations behind the commands
    void Cut();
    void Paste();
    // The desktop's selection (X's PRIMARY) in at `at`, caret after it, selection dropped:
    // the middle click's paste. The click itself selects nothing first.
    void PasteSelectionAt(CPoint at);
    void UndoStep();
    void RedoStep();

    // --- steps the editing operations share
    // Empties the selection at `pt` and puts the caret there, in sight.
    void CollapseAt(CPoint pt);
    // Deletes the selected text, leaving the caret where it began; false without a
    // selection.
    bool DeleteSelection();
    // Runs `change`, edits of many lines, with one update of the horizontal bar at its
    // end rather than one per line.
    template <class Change>
    void ChangeLines(Change&& change) {
        LockHorzBar(true);
        change();
        LockHorzBar(false);
        SyncHorzScrollBar(false);
    }

protected:
    bool overwriteMode = false;

    // Mouse buttons held down over this view, as its own events tell.
    bool leftButtonDown = false;
    bool rightButtonDown = false;

private:
    Typing typing{*this};
};
