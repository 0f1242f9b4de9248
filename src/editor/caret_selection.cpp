/*
 * Moves a caret through lines of text and answers questions about the selection, reading the text
 * only through CaretText. In a point, y is the line and x an index into its bytes. The moves
 * change `cursor`, and the vertical ones also the remembered column, but none touches the
 * selection's ends; whether the selection follows is left to the caller.
 */
#include "editor/caret_selection.h"

#include <algorithm>

namespace {
bool IsWordChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
// Bytes from 0x80 up are in neither other class, so they count as punctuation and end a run of
// ASCII letters.
bool IsPunct(unsigned char c) { return !IsWordChar(c) && !IsBlank(c); }
}  // namespace

void CCaretSelection::Reset() { *this = CCaretSelection{}; }

void CCaretSelection::Bounds(CPoint& start, CPoint& end) const {
    bool reversed = PointBefore(selEnd, selStart);
    start = reversed ? selEnd : selStart;
    end = reversed ? selStart : selEnd;
}

bool CCaretSelection::Contains(CPoint pt) const {
    CPoint start;
    CPoint end;
    Bounds(start, end);
    if (pt.y < start.y || pt.y > end.y) return false;
    // The end is exclusive: a selection from 2 to 5 holds 2, 3 and 4, and an empty one holds
    // nothing.
    if (start.y == end.y) return start.x <= pt.x && pt.x < end.x;
    if (pt.y == start.y) return pt.x >= start.x;
    if (pt.y == end.y) return pt.x < end.x;
    return true;
}

bool CCaretSelection::CollapseTo(bool toStart, bool extend) {
    if (!HasSelection() || extend) return false;
    CPoint start;
    CPoint end;
    Bounds(start, end);
    cursor = toStart ? start : end;
    return true;
}

void CCaretSelection::StepLeft(const CaretText& text) {
    if (cursor.x > 0) {
        --cursor.x;
    } else if (cursor.y > 0) {
        --cursor.y;
        cursor.x = text.LineLength(cursor.y);
    }
}

void CCaretSelection::StepRight(const CaretText& text) {
    // The line break counts as one step, and at the end of the last line the caret stays.
    if (cursor.x < text.LineLength(cursor.y))
        ++cursor.x;
    else if (cursor.y < text.LineCount() - 1)
        cursor = CPoint(0, cursor.y + 1);
}

bool CCaretSelection::WordLeft(const CaretText& text) {
    CPoint pos = cursor;
    if (pos.x == 0) {
        if (pos.y == 0) return false;
        --pos.y;
        pos.x = text.LineLength(pos.y);
    }
    const char* chars = text.LineText(pos.y);
    // Reads the byte before `pos`, so each use needs pos.x > 0 tested first.
    auto before = [&] { return static_cast<unsigned char>(chars[pos.x - 1]); };
    while (pos.x > 0 && IsBlank(before())) --pos.x;
    if (pos.x > 0) {
        unsigned char k = before();
        --pos.x;
        // The class of the first byte met decides what is skipped: in "a+=b" from 3, '=' leads
        // back over '+' to 1.
        if (IsWordChar(k)) {
            while (pos.x > 0 && IsWordChar(before())) --pos.x;
        } else {
            while (pos.x > 0 && IsPunct(before())) --pos.x;
        }
    }
    cursor = pos;
    return true;
}

bool CCaretSelection::WordRight(const CaretText& text, bool& emptyLine) {
    emptyLine = false;
    CPoint pos = cursor;
    if (pos.x == text.LineLength(pos.y)) {
        if (pos.y == text.LineCount() - 1) return false;
        pos = CPoint(0, pos.y + 1);
    }
    int length = text.LineLength(pos.y);
    // Set before the test below, so that on an empty line the caret rests there and `emptyLine`
    // reports it.
    cursor = pos;
    if (pos.x == length) {
        emptyLine = true;
        return true;
    }
    const char* chars = text.LineText(pos.y);
    auto at = [&] { return static_cast<unsigned char>(chars[pos.x]); };
    // In "foo  bar" from 0 the word ends at 3 and the blanks at 5. Starting on a blank, only the
    // last loop moves.
    if (IsWordChar(at())) {
        while (pos.x < length && IsWordChar(at())) ++pos.x;
    } else {
        while (pos.x < length && IsPunct(at())) ++pos.x;
    }
    while (pos.x < length && IsBlank(at())) ++pos.x;
    cursor = pos;
    return true;
}

void CCaretSelection::LineUp(CaretText& text) {
    if (cursor.y <= 0) return;
    // Taken only while it is -1, so a caret at column 10 that crosses a line of 3 returns to 10 on
    // the next long line.
    if (idealColumn == -1) idealColumn = text.ColumnOf(cursor.y, cursor.x);
    --cursor.y;
    cursor.x = std::min(text.CharAtColumn(cursor.y, idealColumn), text.LineLength(cursor.y));
}

void CCaretSelection::LineDown(CaretText& text) {
    if (cursor.y >= text.LineCount() - 1) return;
    if (idealColumn == -1) idealColumn = text.ColumnOf(cursor.y, cursor.x);
    ++cursor.y;
    cursor.x = std::min(text.CharAtColumn(cursor.y, idealColumn), text.LineLength(cursor.y));
}

void CCaretSelection::Home(const CaretText& text) {
    int length = text.LineLength(cursor.y);
    const char* chars = text.LineText(cursor.y);
    int h = 0;
    while (h < length && IsBlank(static_cast<unsigned char>(chars[h]))) ++h;
    // Goes to the first nonblank, or to 0 if already there: with four leading blanks, 9 gives 4
    // and 4 gives 0. A blank line gives 0.
    cursor.x = (h == length || cursor.x == h) ? 0 : h;
}

CPoint CCaretSelection::WordStartAt(const CaretText& text, CPoint pt) {
    // If no word character stands before `pt`, it comes back unchanged. With WordEndAt, 5 in "foo
    // bar" gives 4 and 7.
    const char* chars = text.LineText(pt.y);
    while (pt.x > 0 && IsWordChar(static_cast<unsigned char>(chars[pt.x - 1]))) --pt.x;
    return pt;
}

CPoint CCaretSelection::WordEndAt(const CaretText& text, CPoint pt) {
    int length = text.LineLength(pt.y);
    const char* chars = text.LineText(pt.y);
    while (pt.x < length && IsWordChar(static_cast<unsigned char>(chars[pt.x]))) ++pt.x;
    return pt;
}
