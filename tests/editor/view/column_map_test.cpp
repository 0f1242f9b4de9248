// The column map: which byte of a line lies at a display column, snapped as a click, a
// row's first cell or an Up/Down move needs, on short lines and on long lines walked from
// their column marks.
#include <string>
#include <vector>

#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

class ColumnMapTest : public TextViewTest {};

const std::string kE = "\xC3\xA9";          // é: two bytes, one column
const std::string kZhong = "\xE4\xB8\xAD";  // 中: three bytes, two columns

constexpr ColumnSnap kHolding = ColumnSnap::HoldingChar;
constexpr ColumnSnap kVertical = ColumnSnap::VerticalMove;

TEST_F(ColumnMapTest, ColumnsSnapAsTheirRuleSays) {
    // Lines: a tab four columns wide, a tab two wide, a wide character, a tab after a
    // two-byte character, an empty line.
    Load({"\tx", "ab\tc", "a" + kZhong + "b", kE + "\tz", ""});
    struct Case {
        const char* name;
        int line, column;
        ColumnSnap snap;
        int byte, col;
    } cases[] = {
        {"column 0", 0, 0, kHolding, 0, 0},
        {"inside a tab, held by it", 0, 3, kHolding, 0, 0},
        {"after a tab", 0, 4, kHolding, 1, 4},
        {"past the end", 0, 40, kHolding, 2, 5},
        {"inside a tab, first half", 0, 2, kVertical, 0, 0},
        {"inside a tab, second half", 0, 3, kVertical, 1, 4},
        {"past the end, moving", 0, 40, kVertical, 2, 5},
        {"a narrow tab's start", 1, 2, kHolding, 2, 2},
        {"inside a narrow tab", 1, 3, kHolding, 2, 2},
        {"inside a narrow tab, moving", 1, 3, kVertical, 3, 4},
        {"inside a wide character", 2, 2, kHolding, 1, 1},
        {"after a wide character", 2, 3, kHolding, 4, 3},
        {"inside a wide character, moving", 2, 2, kVertical, 4, 3},
        {"before a wide character, moving", 2, 1, kVertical, 1, 1},
        {"a tab after two bytes", 3, 2, kHolding, 2, 1},
        {"a tab after two bytes, first half", 3, 2, kVertical, 2, 1},
        {"a tab after two bytes, second half", 3, 3, kVertical, 3, 4},
        {"after that tab", 3, 4, kHolding, 3, 4},
        {"an empty line", 4, 5, kHolding, 0, 0},
        {"an empty line, moving", 4, 5, kVertical, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int col = -1;
        EXPECT_EQ(view.Caches().CharAtColumn(c.line, c.column, c.snap, col), c.byte);
        EXPECT_EQ(col, c.col);
    }
}

// Other tab widths on short lines: "ab\tc" has its tab over columns 2 to the first stop.
TEST_F(ColumnMapTest, ColumnsSnapAtTheViewsTabWidth) {
    Load({"ab\tc"});
    struct Case {
        const char* name;
        int tabWidth, column;
        ColumnSnap snap;
        int byte, col;
    } cases[] = {
        {"one column: the tab's own cell", 1, 2, kHolding, 2, 2},
        {"one column: after the tab", 1, 3, kHolding, 3, 3},
        {"one column: a move to its end lands after it", 1, 3, kVertical, 3, 3},
        {"eight: inside the tab", 8, 7, kHolding, 2, 2},
        {"eight: after the tab", 8, 8, kHolding, 3, 8},
        {"eight: half a stop before its end", 8, 4, kVertical, 2, 2},
        {"eight: nearer its end", 8, 5, kVertical, 3, 8},
        {"eight: past the end", 8, 40, kHolding, 4, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetTabSize(c.tabWidth);
        int col = -1;
        EXPECT_EQ(view.Caches().CharAtColumn(0, c.column, c.snap, col), c.byte);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(view.ColumnOf(0, 4), c.tabWidth == 1 ? 4 : 9);
    }
}

// Each character's cells, for lines walked from their marks to be checked against.
struct Cell {
    int start, next, column, end;
    bool tab;
};

std::vector<Cell> CellsOf(const std::vector<std::string>& pieces, int tabWidth) {
    std::vector<Cell> cells;
    int byte = 0;
    int column = 0;
    for (const std::string& piece : pieces) {
        const bool tab = piece == "\t";
        const int width = tab ? tabWidth - column % tabWidth : piece == kZhong ? 2 : 1;
        cells.push_back({byte, byte + int(piece.size()), column, column + width, tab});
        byte += int(piece.size());
        column += width;
    }
    return cells;
}

// At every tab width, and with the marks of the width before made already: a change of
// width must make them again.
TEST_F(ColumnMapTest, LongLinesWalkedFromTheirMarksSnapLikeAWalkFromTheStart) {
    // Several marks' worth of mixed characters, and of ASCII widened by tabs alone.
    std::vector<std::string> mixed;
    std::vector<std::string> tabbed;
    const std::string kinds[] = {"a", "\t", kE, kZhong, "b", "c"};
    for (int i = 0; i < 8000; ++i) mixed.push_back(kinds[(i * 7 + i / 5) % 6]);
    for (int i = 0; i < 13000; ++i) tabbed.push_back(i % 37 == 0 ? "\t" : "x");
    std::string lines[2];
    for (const std::string& piece : mixed) lines[0] += piece;
    for (const std::string& piece : tabbed) lines[1] += piece;
    Load({lines[0], lines[1]});
    ASSERT_GE(buffer.LineLength(0), CLineCaches::kLongLine * 3);

    for (int tabWidth : {4, 1, 8}) {
        view.SetTabSize(tabWidth);
        int line = 0;
        for (const auto& pieces : {mixed, tabbed}) {
            SCOPED_TRACE("line " + std::to_string(line) + ", tab " + std::to_string(tabWidth));
            const std::vector<Cell> cells = CellsOf(pieces, tabWidth);
            ASSERT_EQ(view.ViewLineWidth(line), cells.back().end);
            const int length = cells.back().next;
            const int width = cells.back().end;
            std::size_t held = 0;
            std::size_t k = 0;
            for (int column = 0; column <= width + 2; ++column) {
                while (held < cells.size() && cells[held].end <= column) ++held;
                // The first character ending past the column holds it.
                const int heldByte = held < cells.size() ? cells[held].start : length;
                const int heldCol = held < cells.size() ? cells[held].column : width;
                int col = -1;
                ASSERT_EQ(view.Caches().CharAtColumn(line, column, kHolding, col), heldByte)
                    << column;
                ASSERT_EQ(col, heldCol) << column;
                // A move lands after the first character ending at or past the column, or
                // before a tab when the column lies more than half a stop before its end.
                while (k < cells.size() && cells[k].end < column) ++k;
                int moved = length;
                if (column <= 0)
                    moved = 0;
                else if (k < cells.size())
                    moved = cells[k].tab && 2 * (cells[k].end - column) >= tabWidth ? cells[k].start
                                                                                    : cells[k].next;
                ASSERT_EQ(view.Caches().CharAtColumn(line, column, kVertical), moved) << column;
            }
            ++line;
        }
    }
}

// Up and Down aim at the column they started from, on long lines of wide characters and
// tabs too.
TEST_F(ColumnMapTest, UpAndDownOnLongLinesLandWhereTheColumnSnaps) {
    std::string zhong;
    for (int i = 0; i < 2000; ++i) zhong += kZhong;
    Load({
        std::string(5000, 'a'),
        kE + kE + kE + kE + kE + kE + kE + kE + kE + kE + zhong + std::string(1000, 'x'),
        kE + kE + kE + kE + std::string(4096, 'a') + "\t" + std::string(100, 'y'),
    });
    // Line 1: é at columns 0-9 (bytes 0-19), 中 at columns 10-4009 (bytes 20-6019), then
    // x. Line 2: é at columns 0-3 (bytes 0-7), a at 4-4099, a tab over 4100-4103 at byte
    // 4104.
    struct Case {
        const char* name;
        int x;
        int down1, down2;
    } cases[] = {
        {"inside a wide character: its right side", 3001, 20 + 3 * 1496, 8 + 2997},
        {"inside a tab, first half: before it", 4101, 6020 + 91, 4104},
        {"inside a tab, second half: after it", 4103, 6020 + 93, 4105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.PlaceCursor(CPoint(c.x, 0));
        view.CaretDown(false);
        EXPECT_EQ(view.CursorPos(), CPoint(c.down1, 1));
        view.CaretDown(false);
        EXPECT_EQ(view.CursorPos(), CPoint(c.down2, 2));
        view.CaretUp(false);
        view.CaretUp(false);
        EXPECT_EQ(view.CursorPos(), CPoint(c.x, 0));
    }
}

// A click far along a long line, the view scrolled there, finds the character under the
// cell from the line's marks.
TEST_F(ColumnMapTest, AClickOnALongLineFindsTheCharacterUnderTheCell) {
    std::string zhong;
    for (int i = 0; i < 10; ++i) zhong += kZhong;
    // é at columns 0-3 (bytes 0-7), a at 4-4095 (bytes 8-4099), then 中 at 4096 + 2i
    // (bytes 4100 + 3i).
    Load({kE + kE + kE + kE + std::string(4092, 'a') + zhong});
    view.OnHScroll(SB_THUMBTRACK, 4094);
    ASSERT_EQ(view.FirstColumn(), 4094);
    struct Case {
        const char* name;
        int cell, byte;
    } cases[] = {
        {"an ASCII character", 1, 4099}, {"a wide character's first cell", 2, 4100},
        {"its second cell", 3, 4100},    {"the next one", 4, 4103},
        {"past the end", 39, 4130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view.PointToText(CPoint(20 + 8 * c.cell + 1, 0)), CPoint(c.byte, 0));
    }
}

}  // namespace
}  // namespace testing_host
