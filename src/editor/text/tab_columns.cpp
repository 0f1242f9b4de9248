#include "editor/text/tab_columns.h"

#include <algorithm>
#include <cstring>

#include "platform/surface.h"

namespace tab_columns {

namespace {

// One column per byte but for tabs: windows-1252 text, and UTF-8 known to be ASCII.
int AdvanceBytes(const char* chars, int count, int column, int tab) {
    const char* p = chars;
    const char* end = chars + count;
    while (p < end) {
        // Most lines have few tabs: skip to the next one in one go.
        const void* hit = std::memchr(p, '\t', std::size_t(end - p));
        const char* t = hit ? static_cast<const char*>(hit) : end;
        column += int(t - p);
        if (t == end) break;
        column += tab - column % tab;
        p = t + 1;
    }
    return column;
}

int SkipToBytes(const char* chars, int count, int tab, int& col, int target) {
    // A tab-free stretch at a time, never searching past `target`: a long line may go
    // on far beyond it.
    int i = 0;
    while (i < count && col < target) {
        if (chars[i] == '\t') {
            int end = col + tab - col % tab;
            if (end > target) break;
            col = end;
            ++i;
            continue;
        }
        int reach = std::min(count - i, target - col);
        const void* hit = std::memchr(chars + i, '\t', std::size_t(reach));
        int step = hit ? int(static_cast<const char*>(hit) - chars) - i : reach;
        col += step;
        i += step;
    }
    return i;
}

}  // namespace

int Advance(const char* chars, int count, int column, int tab, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252) return AdvanceBytes(chars, count, column, tab);
    // ASCII stretches at the byte pace (tabs found with memchr), each character beyond
    // on its own.
    for (int i = 0; i < count;) {
        int ascii = int(AsciiPrefix(std::string_view(chars + i, std::size_t(count - i))));
        column = AdvanceBytes(chars + i, ascii, column, tab);
        i += ascii;
        if (i == count) break;
        int width = 1;
        i += Step(chars, count, i, column, tab, encoding, width);
        column += width;
    }
    return column;
}

int SkipTo(const char* chars, int count, int tab, TextEncoding encoding, int& col, int target) {
    if (encoding == TextEncoding::Windows1252) return SkipToBytes(chars, count, tab, col, target);
    // ASCII stretches at the byte pace, each character beyond on its own; an ASCII
    // stretch is looked for no further than the target could be.
    int i = 0;
    while (i < count && col < target) {
        int reach = std::min(count - i, target - col);
        int ascii = int(AsciiPrefix(std::string_view(chars + i, std::size_t(reach))));
        if (ascii > 0) {
            int passed = SkipToBytes(chars + i, ascii, tab, col, target);
            i += passed;
            if (passed < ascii) break;  // a tab reaching past the target
            continue;
        }
        int width = 1;
        int length = Step(chars, count, i, col, tab, encoding, width);
        if (col + width > target) break;
        col += width;
        i += length;
    }
    return i;
}

void ExpandCells(const char* chars, int count, int column, int fromCell, int toCell, int tab,
                 TextEncoding encoding, std::u32string& out) {
    out.clear();
    int from = column + fromCell;
    int to = column + toCell;
    int col = column;
    // Up to the first cell wanted; a tab or wide character partly wanted is expanded below.
    int i = SkipTo(chars, count, tab, encoding, col, from);
    const std::string_view line(chars, std::size_t(count));
    while (i < count && col < to) {
        const auto b = static_cast<unsigned char>(chars[i]);
        if (b == '\t') {
            int end = std::min(col + tab - col % tab, to);
            out.append(std::size_t(end - std::max(col, from)), U' ');
            col = end;
            ++i;
            continue;
        }
        if (b < 0x80) {
            out.push_back(b);
            ++col;
            ++i;
            continue;
        }
        int length = 1;
        char32_t ch = DecodeChar(line, i, encoding, length);
        int width = CellWidth(ch);
        for (int k = 0; k < width; ++k) {
            int c = col + k;
            if (c >= from && c < to) out.push_back(k == 0 ? ch : kWideCellRest);
        }
        col += width;
        i += length;
    }
}

int ExpandStretch(const char* chars, int count, int column, int maxCells, int tab,
                  TextEncoding encoding, std::string& out) {
    out.clear();
    int start = column;
    int cells = 0;
    int i = 0;
    while (i < count && cells < maxCells) {
        int width = 1;
        int length = Step(chars, count, i, column, tab, encoding, width);
        if (chars[i] == '\t')
            out.append(std::size_t(std::min(width, maxCells - cells)), ' ');
        else
            out.append(chars + i, std::size_t(length));
        cells += width;
        column += width;
        i += length;
    }
    // The rest is not shown, but the columns it takes still count.
    if (i < count) column = Advance(chars + i, count - i, column, tab, encoding);
    return column - start;
}

}  // namespace tab_columns
