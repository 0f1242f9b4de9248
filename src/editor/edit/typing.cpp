/*
 * Turns typed characters and editing keys into changes of the view's buffer. Typed text, line
 * breaks and tabs go in within an undo group, and the caret then moves to the end position that
 * InsertString gives back. The delete commands work out a range, put the caret at its start and
 * remove it. Tab and Untab change whole lines when the selection spans several, and otherwise act
 * at the caret.
 */
#include "editor/edit/typing.h"

#include <string>

#include "editor/edit/edit_view.h"
#include "editor/text/tab_columns.h"
#include "editor/text/text_buffer.h"

namespace {
constexpr char32_t kEnter = 13;
constexpr char32_t kSpace = 32;

std::u16string Utf16Of(char32_t c) {
    if (c < 0x10000) return std::u16string(1, char16_t(c));
    // U+1F600 leaves 0xF600, which gives the pair D83D DE00. Callers drop values above 0x10FFFF,
    // which would not fit in a pair.
    c -= 0x10000;
    return {char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
}
}  // namespace

void Typing::TypeChar(char32_t c) {
    if (c == kEnter) {
        InsertLineBreak();
        return;
    }
    // Control codes such as 8 and 9 are dropped here; Backspace and Tab do their work through
    // commands.
    if (c < kSpace || c == 0x7F || c > 0x10FFFF) return;
    if (!view.QueryEditable()) return;
    // The character in the document's encoding: its UTF-8 bytes, or its windows-1252
    // byte (a character reference when it has none).
    std::string text;
    EncodeText(Utf16Of(c), view.Encoding(), text);
    // Letters join the step before them, so a word typed after a space undoes in one
    // go with that space; a space starts a new step.
    Put(text, 1, c != kSpace);
}

// `chars` counts characters, not the bytes of `text`, since one character may encode to several.
// The caller must have checked QueryEditable, as the buffer is used here without a null test.
void Typing::Put(const std::string& text, std::size_t chars, bool mergeWithPrevious) {
    view.Buffer()->OpenUndoGroup(mergeWithPrevious);
    CPoint at;
    if (view.HasSelection()) {
        CPoint end;
        // The bounds are read before the deletion empties the selection; the start stays valid, as
        // only text after it goes.
        view.SelectionBounds(at, end);
        view.DeleteSelection();
    } else {
        at = view.CursorPos();
        // Overwrite mode replaces as many whole characters under the caret.
        if (view.IsOverwriteMode()) {
            int end = at.x;
            // Stops at the line's end, so the break is never overwritten: three characters typed
            // at 1 in "ab" replace only the b.
            for (std::size_t i = 0; i < chars && end < view.ViewLineLength(at.y); ++i)
                end = view.NextCharPos(at.y, end);
            if (end > at.x) view.Buffer()->DeleteRange(&view, at.y, at.x, at.y, end);
        }
    }
    int endLine = at.y;
    int endChar = at.x;
    view.Buffer()->InsertString(&view, at.y, at.x, text, endLine, endChar);
    view.CollapseAt(CPoint(endChar, endLine));
    view.Buffer()->CloseUndoGroup();
}

void Typing::TypeText(std::u32string_view chars) {
    std::u16string unicode;
    std::size_t count = 0;
    for (char32_t c : chars) {
        // Dropped characters are not counted, or overwrite mode would replace more than it puts
        // in. The length of `unicode` would not do either, as a surrogate pair is two units.
        if (c < kSpace || c == 0x7F || c > 0x10FFFF) continue;
        unicode += Utf16Of(c);
        ++count;
    }
    // Without this, Put would delete the selection and put nothing in its place.
    if (count == 0) return;
    if (!view.QueryEditable()) return;
    std::string text;
    EncodeText(unicode, view.Encoding(), text);
    Put(text, count, false);
}

void Typing::InsertLineBreak() {
    // Overwrite mode does not split lines: Enter only goes to the next line's start,
    // except on the last line, where there is no next line to go to.
    if (view.IsOverwriteMode() && view.CursorPos().y < view.ViewLineCount() - 1) {
        // This only moves the caret, so it comes before the editable test; a selection is dropped,
        // not deleted.
        view.CollapseAt(CPoint(0, view.CursorPos().y + 1));
        return;
    }
    if (!view.Buffer()) return;
    // From here on every way out has to close the group.
    view.Buffer()->OpenUndoGroup(false);
    if (!view.QueryEditable()) {
        view.Buffer()->CloseUndoGroup();
        return;
    }
    // Deleted first, because the caret and the indentation below must come from the line that
    // remains.
    view.DeleteSelection();
    CPoint at = view.CursorPos();
    std::string text = "\r\n";
    if (view.KeepsIndentation()) {
        // The blanks and tabs the line starts with, as far as the caret.
        const char* chars = view.ViewLineText(at.y);
        // Stopping at the caret keeps the indent from growing: with four leading blanks and the
        // caret at 2, two are copied and the other two move down with the rest.
        int n = 0;
        while (n < at.x && (chars[n] == ' ' || chars[n] == '\t')) ++n;
        text.append(chars, std::size_t(n));
    }
    int endLine = at.y;
    int endChar = at.x;
    view.Buffer()->InsertString(&view, at.y, at.x, text, endLine, endChar);
    view.CollapseAt(CPoint(endChar, endLine));
    view.Buffer()->CloseUndoGroup();
}

// --- deleting

void Typing::DeleteChar() {
    if (!view.QueryEditable()) return;
    CPoint start;
    CPoint end;
    view.SelectionBounds(start, end);
    // With nothing selected both bounds are the caret, and the range grows by one character or
    // line break.
    if (start == end) {
        if (end.x >= view.ViewLineLength(end.y)) {
            if (end.y >= view.ViewLineCount() - 1) return;
            end = CPoint(0, end.y + 1);  // the line break
        } else {
            end.x = view.NextCharPos(end.y, end.x);
        }
    }
    // `start` is a valid position before and after the deletion, while `end` may lie on a line
    // that goes away.
    view.CollapseAt(start);
    view.Buffer()->DeleteRange(&view, start.y, start.x, end.y, end.x);
}

void Typing::DeleteCharBack() {
    if (view.HasSelection()) {
        DeleteChar();
        return;
    }
    if (!view.QueryEditable()) return;
    CPoint old = view.CursorPos();
    CPoint at = old;
    if (at.x > 0) {
        at.x = view.PrevCharPos(at.y, at.x);
    } else {
        if (at.y == 0) return;
        // At column 0 the range runs from the previous line's end to `old`, which is just the line
        // break, so the two lines join.
        at = CPoint(view.ViewLineLength(at.y - 1), at.y - 1);
    }
    view.CollapseAt(at);
    view.Buffer()->DeleteRange(&view, at.y, at.x, old.y, old.x);
}

void Typing::DeleteWord() {
    if (view.HasSelection()) {
        DeleteChar();
        return;
    }
    if (!view.QueryEditable()) return;
    const CPoint from = view.CursorPos();
    // The word's extent is found by really moving the caret and reading where it lands; it is then
    // put back. At the end of the text it does not move, and nothing is deleted.
    view.CaretWordRight(false);
    const CPoint to = view.CursorPos();
    view.CollapseAt(from);
    if (to != from) view.Buffer()->DeleteRange(&view, from.y, from.x, to.y, to.x);
}

void Typing::DeleteWordBack() {
    if (view.HasSelection()) {
        DeleteChar();
        return;
    }
    if (!view.QueryEditable()) return;
    const CPoint to = view.CursorPos();
    view.CaretWordLeft(false);
    const CPoint from = view.CursorPos();
    view.CollapseAt(from);
    if (to != from) view.Buffer()->DeleteRange(&view, from.y, from.x, to.y, to.x);
}

// --- tab and untab

bool Typing::IsBlockSelection() const {
    if (!view.HasSelection()) return false;
    CPoint start;
    CPoint end;
    view.SelectionBounds(start, end);
    // Selected text within one line is no block, so InsertTab replaces it rather than indenting
    // the line.
    return start.y != end.y;
}

void Typing::SelectBlock(int& first, int& last) {
    CPoint start;
    CPoint end;
    view.SelectionBounds(start, end);
    first = start.y;
    last = end.y;
    start.x = 0;
    if (end.x > 0) {
        if (end.y == view.ViewLineCount() - 1)
            end.x = view.ViewLineLength(end.y);
        else
            end = CPoint(0, end.y + 1);
    } else {
        // The selection ends before any text of this line, so the line is left alone. `last`
        // cannot fall below `first`, since a block spans at least two lines.
        --last;
    }
    // The anchor stays where it is.
    view.SelectRange(start, end);
    view.PlaceCursor(end);
    view.ScrollIntoView(end);
}

void Typing::IndentLines(int first, int last) {
    view.ChangeLines([&] {
        int endLine = 0;
        int endChar = 0;
        const std::string indent =
            view.TabInsertsSpaces() ? std::string(std::size_t(view.TabSize()), ' ') : "\t";
        // The indent holds no line break, so the line numbers stay right throughout the loop.
        for (int line = first; line <= last; ++line)
            view.Buffer()->InsertString(&view, line, 0, indent, endLine, endChar);
    });
}

void Typing::OutdentLines(int first, int last) {
    view.ChangeLines([&] {
        int tab = view.TabSize();
        for (int line = first; line <= last; ++line) {
            int length = view.ViewLineLength(line);
            if (length <= 0) continue;
            const char* chars = view.ViewLineText(line);
            // Up to a tab's width of spaces, or fewer spaces and the tab they lead to.
            int n = 0;
            while (n < tab && n < length && chars[n] == ' ') ++n;
            // With a tab size of 4, two spaces and a tab all go, but after four spaces a following
            // tab stays.
            if (n < tab && n < length && chars[n] == '\t') ++n;
            if (n > 0) view.Buffer()->DeleteRange(&view, line, 0, line, n);
        }
    });
}

void Typing::ChangeBlockIndent(void (Typing::*change)(int, int)) {
    // One undo step over the whole block.
    view.Buffer()->OpenUndoGroup(false);
    int first = 0;
    int last = 0;
    // Must run before the change, which takes its line range from here.
    SelectBlock(first, last);
    (this->*change)(first, last);
    view.Buffer()->CloseUndoGroup();
}

void Typing::InsertTab() {
    if (!view.QueryEditable()) return;
    if (IsBlockSelection()) {
        ChangeBlockIndent(&Typing::IndentLines);
        return;
    }

    CPoint at = view.CursorPos();
    int length = view.ViewLineLength(at.y);
    if (view.IsOverwriteMode() && at.x < length) {
        // Overwrite mode moves to the next tab stop instead of changing the text, but
        // never past a tab character.
        const char* chars = view.ViewLineText(at.y);
        int column = view.ColumnOf(at.y, at.x);
        // With a tab size of 4, column 5 gives 8, and column 8 gives 12, a full step.
        int stop = column + view.TabSize() - column % view.TabSize();
        while (column < stop && at.x < length) {
            bool tab = chars[at.x] == '\t';
            int width = 1;
            // The index and the column advance separately, since a character's bytes and its width
            // on screen can differ.
            at.x += tab_columns::Step(chars, length, at.x, column, view.TabSize(), view.Encoding(),
                                      width);
            column += width;
            if (tab) break;
        }
        view.CollapseAt(at);
        return;
    }

    view.Buffer()->OpenUndoGroup(false);
    view.DeleteSelection();
    // Read again, since deleting the selection may have moved the caret, and the fill depends on
    // its column.
    at = view.CursorPos();
    std::string tab = "\t";
    if (view.TabInsertsSpaces()) {
        const int column = view.ColumnOf(at.y, at.x);
        // At column 6 with a tab size of 4, two blanks reach the stop at 8.
        tab.assign(std::size_t(view.TabSize() - column % view.TabSize()), ' ');
    }
    int endLine = at.y;
    int endChar = at.x;
    view.Buffer()->InsertString(&view, at.y, at.x, tab, endLine, endChar);
    view.CollapseAt(CPoint(endChar, endLine));
    view.Buffer()->CloseUndoGroup();
}

void Typing::RemoveTab() {
    if (!view.QueryEditable()) return;
    if (IsBlockSelection()) {
        ChangeBlockIndent(&Typing::OutdentLines);
        return;
    }

    // Without a block, the caret goes back to the previous tab stop; the text stays.
    CPoint at = view.CursorPos();
    if (at.x == 0) return;
    int tab = view.TabSize();
    int column = view.ColumnOf(at.y, at.x);
    int target = column / tab * tab;
    // A caret already on a stop goes back a whole one: with a tab size of 4, column 6 gives 4, and
    // so does 8.
    if (target == column && target > 0) target -= tab;
    const char* chars = view.ViewLineText(at.y);
    int length = view.ViewLineLength(at.y);
    int walked = 0;
    int running = 0;
    // The target is a column but the caret needs an index, so the line is walked from its start.
    // In "\tab" with a tab size of 4, target 4 is reached after the tab, at index 1.
    while (running < target && walked < length) {
        int width = 1;
        walked += tab_columns::Step(chars, length, walked, running, tab, view.Encoding(), width);
        running += width;
    }
    view.CollapseAt(CPoint(walked, at.y));
}
