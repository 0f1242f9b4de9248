#pragma once

#include <string>
#include <string_view>

#include "platform/text_encoding.h"

// Display columns of a line whose tabs stop every `tab` columns. A tab reaches the
// next stop; every other character takes its cells: one, or two for an East Asian wide
// character. In UTF-8 a character may be several bytes; in windows-1252 it is one.
namespace tab_columns {

// The tab widths a view takes, and the one it starts with. No character is wider than a
// tab of kMaxTabWidth, which bounds a line's width by its length whatever the width.
constexpr int kMinTabWidth = 1;
constexpr int kMaxTabWidth = 16;
constexpr int kDefaultTabWidth = 4;

// The character at chars[i] (i < count), starting at display column `col`: returns its
// length in bytes and sets `width` to the columns it takes.
inline int Step(const char* chars, int count, int i, int col, int tab, TextEncoding encoding,
                int& width) {
    const auto b = static_cast<unsigned char>(chars[i]);
    if (b == '\t') {
        width = tab - col % tab;
        return 1;
    }
    width = 1;
    if (b < 0x80 || encoding == TextEncoding::Windows1252) return 1;
    int length = 1;
    width = CellWidth(DecodeChar(std::string_view(chars, std::size_t(count)), i, encoding, length));
    return length;
}

// The column reached after chars[0, count) when they start at `column`.
int Advance(const char* chars, int count, int column, int tab, TextEncoding encoding);

// Steps over chars[0, count), which start at display column `col`, as long as each
// character ends at or before column `target` (a tab or wide character reaching past it
// stops the walk). Returns the bytes passed; `col` is left where they end.
int SkipTo(const char* chars, int count, int tab, TextEncoding encoding, int& col, int target);

// The display cells [fromCell, toCell) of chars[0, count), which start at `column`, one
// entry a cell: a wide character's second cell holds kWideCellRest, and so does the
// first cell wanted when it is the second half of one.
void ExpandCells(const char* chars, int count, int column, int fromCell, int toCell, int tab,
                 TextEncoding encoding, std::u32string& out);

// Expands chars[0, count) starting at `column` into bytes, tabs as blanks, writing at
// most `maxCells` cells to `out`; returns the number of columns of the whole stretch.
int ExpandStretch(const char* chars, int count, int column, int maxCells, int tab,
                  TextEncoding encoding, std::string& out);

}  // namespace tab_columns
