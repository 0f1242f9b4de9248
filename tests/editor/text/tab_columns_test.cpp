// Display columns: the fast walks (ASCII stretches at a time) agree with a character-by-
// character walk on lines mixing ASCII, tabs, multi-byte, wide and broken characters.
#include "editor/text/tab_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/surface.h"

namespace {

struct Walked {
    std::vector<int> starts;   // byte offset of each character, then the length
    std::vector<int> columns;  // the column each one starts at, then the width
    std::u32string cells;
};

Walked WalkSlowly(const std::string& line, int tab, TextEncoding encoding) {
    Walked w;
    int col = 0;
    for (int i = 0; i < int(line.size());) {
        int length = 1;
        char32_t ch = DecodeChar(line, i, encoding, length);
        int width = ch == U'\t' ? tab - col % tab : CellWidth(ch);
        w.starts.push_back(i);
        w.columns.push_back(col);
        for (int k = 0; k < width; ++k)
            w.cells.push_back(ch == U'\t' ? U' ' : k == 0 ? ch : kWideCellRest);
        col += width;
        i += length;
    }
    w.starts.push_back(int(line.size()));
    w.columns.push_back(col);
    return w;
}

TEST(TabColumns, FastWalksAgreeWithACharacterByCharacterWalk) {
    const std::string longAscii(100, 'x');
    struct Case {
        const char* name;
        std::string line;
        TextEncoding encoding;
    } cases[] = {
        {"ascii and tabs", "ab\tc\t\td" + longAscii, TextEncoding::Utf8},
        {"utf-8 between long ascii", longAscii + "\xC3\xA9\t" + longAscii + "\xE4\xB8\xAD\tz",
         TextEncoding::Utf8},
        {"dense wide", "\xE4\xB8\xAD\xE4\xB8\xAD\t\xF0\x9F\x98\x80\xE2\x82\xAC",
         TextEncoding::Utf8},
        {"broken bytes", "a\xA9\xC3\tb\xE4\xB8", TextEncoding::Utf8},
        {"windows-1252", "\xC3\xA9\t\xE4\xB8\xAD" + longAscii, TextEncoding::Windows1252},
    };
    for (const Case& c : cases)
        for (int tab : {1, 4, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", tab " + std::to_string(tab));
            const char* chars = c.line.data();
            const int n = int(c.line.size());
            const Walked w = WalkSlowly(c.line, tab, c.encoding);
            for (std::size_t k = 0; k < w.starts.size(); ++k)
                EXPECT_EQ(tab_columns::Advance(chars, w.starts[k], 0, tab, c.encoding),
                          w.columns[k])
                    << w.starts[k];
            // SkipTo stops before the first character that would end past the target.
            const int width = w.columns.back();
            for (int target = 0; target <= width; ++target) {
                std::size_t k = 0;
                while (k + 1 < w.starts.size() && w.columns[k + 1] <= target) ++k;
                int col = 0;
                EXPECT_EQ(tab_columns::SkipTo(chars, n, tab, c.encoding, col, target), w.starts[k])
                    << target;
                EXPECT_EQ(col, w.columns[k]) << target;
            }
            // Any window of cells is the same cells as the whole row.
            std::u32string cells;
            for (int from : {0, 1, 3, width / 2}) {
                tab_columns::ExpandCells(chars, n, 0, from, width, tab, c.encoding, cells);
                EXPECT_EQ(cells.substr(1), w.cells.substr(std::size_t(from) + 1)) << from;
            }
        }
}

// The stops themselves, so that the slow walk above is not the only judge: a tab after
// part of a stop fills it, a tab at a stop takes a whole one.
TEST(TabColumns, TabsMidLineReachTheNextStopOfTheWidth) {
    const std::string line = "ab\tc\t\td";
    struct Case {
        int tab;
        int columnOfC, columnOfD, width;
    } cases[] = {{1, 3, 6, 7}, {4, 4, 12, 13}, {8, 8, 24, 25}, {16, 16, 48, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        const char* chars = line.data();
        EXPECT_EQ(tab_columns::Advance(chars, 3, 0, c.tab, TextEncoding::Utf8), c.columnOfC);
        EXPECT_EQ(tab_columns::Advance(chars, 6, 0, c.tab, TextEncoding::Utf8), c.columnOfD);
        EXPECT_EQ(tab_columns::Advance(chars, 7, 0, c.tab, TextEncoding::Windows1252), c.width);
        std::string shown;
        tab_columns::ExpandStretch(chars, 7, 0, 1000, c.tab, TextEncoding::Utf8, shown);
        EXPECT_EQ(int(shown.size()), c.width);
        EXPECT_EQ(shown.find('d'), std::size_t(c.columnOfD));
    }
}

}  // namespace
