#include "editor/tab_columns.h"

#include <algorithm>
#include <cstring>

namespace tab_columns {

int Advance(const char* chars, int count, int column, int tab) {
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

int SkipTo(const char* chars, int count, int tab, int& col, int target) {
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

void ExpandCells(const char* chars, int count, int column, int fromCell, int toCell, int tab,
                 std::string& out) {
    out.clear();
    int from = column + fromCell;
    int to = column + toCell;
    int col = column;
    // Up to the first cell wanted; a tab partly wanted is expanded below.
    int i = SkipTo(chars, count, tab, col, from);
    for (; i < count && col < to; ++i) {
        if (chars[i] == '\t') {
            int end = std::min(col + tab - col % tab, to);
            out.append(std::size_t(end - std::max(col, from)), ' ');
            col = end;
        } else {
            out.push_back(chars[i]);
            ++col;
        }
    }
}

int ExpandStretch(const char* chars, int count, int column, int maxCells, int tab,
                  std::string& out) {
    out.clear();
    int start = column;
    int i = 0;
    for (; i < count && int(out.size()) < maxCells; ++i) {
        if (chars[i] == '\t') {
            int width = tab - column % tab;
            out.append(std::size_t(width), ' ');
            column += width;
        } else {
            out.push_back(chars[i]);
            ++column;
        }
    }
    if (int(out.size()) > maxCells) out.resize(std::size_t(std::max(maxCells, 0)));
    // The rest is not shown, but the columns it takes still count.
    if (i < count) column = Advance(chars + i, count - i, column, tab);
    return column - start;
}

}  // namespace tab_columns
