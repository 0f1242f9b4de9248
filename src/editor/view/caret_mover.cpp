/*
 * Carries out caret commands on a shared CCaretSelection and brings the view in line afterwards. A
 * command places the cursor, through a step of CCaretSelection or SetCursor, and hands over to
 * FinishMove for the ideal column, scrolling, caret and selection. A word move with nowhere to go
 * returns before that, leaving the view as it was.
 */
#include "editor/view/caret_mover.h"

#include <algorithm>

#include "editor/view/caret_selection.h"
#include "editor/view/text_view.h"
#include "editor/view/view_scroller.h"

// Without extend the anchor must take the cursor before SelectRange, or the text from the old
// anchor on would be selected. Up and Down pass false for setIdealColumn, so the column they aim
// for survives a shorter line.
void CCaretMover::FinishMove(bool extend, bool setIdealColumn) {
    CPoint cursor = caret.Cursor();
    if (setIdealColumn) caret.SetIdealColumn(view.ColumnOf(cursor.y, cursor.x));
    view.ScrollIntoView(cursor);
    view.RefreshCaret();
    if (!extend) caret.SetAnchor(cursor);
    view.SelectRange(caret.Anchor(), cursor);
}

void CCaretMover::Left(bool extend) {
    if (!caret.CollapseTo(true, extend)) caret.StepLeft(text);
    FinishMove(extend, true);
}

void CCaretMover::Right(bool extend) {
    if (!caret.CollapseTo(false, extend)) caret.StepRight(text);
    FinishMove(extend, true);
}

void CCaretMover::WordLeft(bool extend) {
    if (caret.HasSelection() && !extend) {
        Left(false);
        return;
    }
    if (!caret.WordLeft(text)) return;
    FinishMove(extend, true);
}

void CCaretMover::WordRight(bool extend) {
    if (caret.HasSelection() && !extend) {
        Right(false);
        return;
    }
    bool emptyLine = false;
    if (!caret.WordRight(text, emptyLine)) return;
    // An empty line: step over it like Right does.
    if (emptyLine) {
        Right(extend);
        return;
    }
    FinishMove(extend, true);
}

void CCaretMover::Up(bool extend) {
    // The result is ignored because collapsing does not use up a vertical move: the line step goes
    // on from the selection's start.
    caret.CollapseTo(true, extend);
    caret.LineUp(text);
    FinishMove(extend, false);
}

void CCaretMover::Down(bool extend) {
    caret.CollapseTo(false, extend);
    caret.LineDown(text);
    FinishMove(extend, false);
}

void CCaretMover::PageUp(bool extend) {
    int lineCount = view.ViewLineCount();
    int page = view.VisibleLineCount();
    // Both ends are clamped: a window less than a row high has a page of zero lines.
    scroller.SetTopLine(std::clamp(scroller.TopLine() - page + 1, 0, lineCount - 1), true);
    CPoint cursor = caret.Cursor();
    cursor.y = std::clamp(cursor.y - (page - 1), 0, lineCount - 1);
    // The byte offset is carried over, not the display column, so it may lie past the new line's
    // end or inside a character.
    cursor.x = CCaretSelection::CharStart(text, cursor.y, cursor.x);
    caret.SetCursor(cursor);
    FinishMove(extend, true);
}

void CCaretMover::PageDown(bool extend) {
    int lineCount = view.ViewLineCount();
    int page = view.VisibleLineCount();
    scroller.SetTopLine(std::clamp(scroller.TopLine() + page - 1, 0, lineCount - 1), true);
    CPoint cursor = caret.Cursor();
    cursor.y = std::clamp(cursor.y + page - 1, 0, lineCount - 1);
    cursor.x = CCaretSelection::CharStart(text, cursor.y, cursor.x);
    caret.SetCursor(cursor);
    FinishMove(extend, true);
}

void CCaretMover::LineEnd(bool extend) {
    int line = caret.Cursor().y;
    caret.SetCursor(CPoint(view.ViewLineLength(line), line));
    FinishMove(extend, true);
}

void CCaretMover::LineStart(bool extend) {
    caret.Home(text);
    FinishMove(extend, true);
}

void CCaretMover::TextStart(bool extend) {
    caret.SetCursor(CPoint(0, 0));
    FinishMove(extend, true);
}

void CCaretMover::TextEnd(bool extend) {
    int last = view.ViewLineCount() - 1;
    caret.SetCursor(CPoint(view.ViewLineLength(last), last));
    FinishMove(extend, true);
}
