/*
 * Computes caret positions over a CaretText, character by character in the text's encoding, and
 * keeps the caret, anchor and selection ends. The line and character steps change only the cursor
 * and, for vertical moves, the ideal column; the selection ends stay as they were until
 * SetSelection is called. Word moves classify characters as blank, word or punctuation and stop
 * where the kind changes. LineChars does the decoding and boundary search for one line at a time.
 */
#include "editor/view/caret_selection.h"

#include <algorithm>
#include <string_view>

namespace {
bool IsWordChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// How a character takes part in word moves. In UTF-8 a character beyond ASCII is part of
// a word (the letters of most scripts), but for the punctuation and symbol blocks and a
// byte that is not UTF-8; a windows-1252 byte beyond ASCII is punctuation.
enum class Kind { Blank, Word, Punct };

// The order of the tests matters: ASCII blanks and word characters are settled first, so the
// encoding decides only for characters from 0x80 up. For example 0xE9 is part of a word in UTF-8
// but punctuation in windows-1252. A no-break space (0xA0) is not a blank here and counts as
// punctuation.
Kind KindOf(char32_t c, TextEncoding encoding) {
    if (IsBlank(c)) return Kind::Blank;
    if (IsWordChar(c)) return Kind::Word;
    if (c < 0x80 || encoding == TextEncoding::Windows1252) return Kind::Punct;
    bool symbol = c <= 0xBF || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) ||
                  (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE4F) ||
                  (c >= 0xFF00 && c <= 0xFF0F) || c == 0xFFFD;
    return symbol ? Kind::Punct : Kind::Word;
}

// Reads the characters of one line.
struct LineChars {
    // Holds a view of the line's bytes, not a copy, so it must not be used after the text changes.
    LineChars(const CaretText& text, int line)
        : bytes(text.LineText(line), std::size_t(text.LineLength(line))),
          encoding(text.Encoding()) {}
    int Length() const { return int(bytes.size()); }
    char32_t At(int x) const {
        int length = 1;
        return DecodeChar(bytes, x, encoding, length);
    }
    // Needs x > 0 to have a character to read; the loops below test that first.
    char32_t Before(int x) const { return At(PrevCharBoundary(bytes, x, encoding)); }
    Kind KindAt(int x) const { return KindOf(At(x), encoding); }
    Kind KindBefore(int x) const { return KindOf(Before(x), encoding); }
    int Next(int x) const { return NextCharBoundary(bytes, x, encoding); }
    int Prev(int x) const { return PrevCharBoundary(bytes, x, encoding); }

    std::string_view bytes;
    TextEncoding encoding;
};
}  // namespace

// Assigning a fresh object also puts the ideal column back to -1, so the next vertical move
// measures the caret's own column.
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
    // Only the cursor moves; HasSelection stays true until the caller sets the new selection.
    cursor = toStart ? start : end;
    return true;
}

int CCaretSelection::NextChar(const CaretText& text, int line, int x) {
    return LineChars(text, line).Next(x);
}

int CCaretSelection::PrevChar(const CaretText& text, int line, int x) {
    return LineChars(text, line).Prev(x);
}

int CCaretSelection::CharStart(const CaretText& text, int line, int x) {
    LineChars chars(text, line);
    // Clamping comes first so that the boundary search starts within the line: offset 40 in a line
    // of 12 bytes gives 12.
    return CharStartAt(chars.bytes, std::clamp(x, 0, chars.Length()), chars.encoding);
}

void CCaretSelection::StepLeft(const CaretText& text) {
    if (cursor.x > 0) {
        cursor.x = PrevChar(text, cursor.y, cursor.x);
    } else if (cursor.y > 0) {
        --cursor.y;
        cursor.x = text.LineLength(cursor.y);
    }
}

void CCaretSelection::StepRight(const CaretText& text) {
    if (cursor.x < text.LineLength(cursor.y))
        cursor.x = NextChar(text, cursor.y, cursor.x);
    else if (cursor.y < text.LineCount() - 1)
        cursor = CPoint(0, cursor.y + 1);
}

// Skips blanks backwards, then one run of a single kind. In "foo, bar" the stops from the end are
// 5, 3 and 0. From the start of a line it goes on from the end of the line above within the same
// call.
bool CCaretSelection::WordLeft(const CaretText& text) {
    CPoint pos = cursor;
    if (pos.x == 0) {
        if (pos.y == 0) return false;
        --pos.y;
        pos.x = text.LineLength(pos.y);
    }
    LineChars chars(text, pos.y);
    while (pos.x > 0 && chars.KindBefore(pos.x) == Kind::Blank) pos.x = chars.Prev(pos.x);
    // A line with nothing but blanks before the caret ends at 0, where there is no character left
    // to classify.
    if (pos.x > 0) {
        Kind kind = chars.KindBefore(pos.x);
        while (pos.x > 0 && chars.KindBefore(pos.x) == kind) pos.x = chars.Prev(pos.x);
    }
    cursor = pos;
    return true;
}

// In "foo, bar" the stops from 0 are 3, 5 and 8, the line's end. From there the next call enters
// the following line and steps over its first run as well.
bool CCaretSelection::WordRight(const CaretText& text, bool& emptyLine) {
    emptyLine = false;
    CPoint pos = cursor;
    if (pos.x == text.LineLength(pos.y)) {
        if (pos.y == text.LineCount() - 1) return false;
        pos = CPoint(0, pos.y + 1);
    }
    LineChars chars(text, pos.y);
    int length = chars.Length();
    // Stored before the empty line test, because the caller's further step starts from this
    // position.
    cursor = pos;
    if (pos.x == length) {
        emptyLine = true;
        return true;
    }
    // A word, or a run of punctuation; a blank first is stepped over with those after it.
    Kind kind = chars.KindAt(pos.x);
    if (kind != Kind::Blank)
        while (pos.x < length && chars.KindAt(pos.x) == kind) pos.x = chars.Next(pos.x);
    while (pos.x < length && chars.KindAt(pos.x) == Kind::Blank) pos.x = chars.Next(pos.x);
    cursor = pos;
    return true;
}

void CCaretSelection::LineUp(CaretText& text) {
    if (cursor.y <= 0) return;
    // Measured only when unset and then kept, so that a run of vertical moves aims for one column:
    // from column 30 through a line of 10 characters the caret is back at column 30 on a longer
    // line.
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
    // Blanks are ASCII: the first byte that is not one starts a character.
    int h = 0;
    while (h < length && IsBlank(static_cast<unsigned char>(chars[h]))) ++h;
    // With four leading blanks, a caret at 2 goes to 4, one at 4 goes to 0 and one at 0 goes to 4.
    // A line of blanks alone gives 0.
    cursor.x = (h == length || cursor.x == h) ? 0 : h;
}

// Looks at the character before the point, while WordEndAt looks at the one on it, so a point just
// behind a word still finds that word: in "foo+bar", offset 3 gives 0 and 3. Neither leaves the
// line, and a point not touching a word comes back unchanged.
CPoint CCaretSelection::WordStartAt(const CaretText& text, CPoint pt) {
    LineChars chars(text, pt.y);
    while (pt.x > 0 && chars.KindBefore(pt.x) == Kind::Word) pt.x = chars.Prev(pt.x);
    return pt;
}

CPoint CCaretSelection::WordEndAt(const CaretText& text, CPoint pt) {
    LineChars chars(text, pt.y);
    while (pt.x < chars.Length() && chars.KindAt(pt.x) == Kind::Word) pt.x = chars.Next(pt.x);
    return pt;
}
