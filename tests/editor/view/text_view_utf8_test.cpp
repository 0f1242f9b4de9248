// The view over UTF-8 text: characters of several bytes take one cell (two when wide),
// the caret stops only between characters, and windows-1252 text keeps a byte a cell.

#include "platform/surface.h"
#include "res/command_ids.h"
#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

// a, é (2 bytes), € (3), 😀 (4, wide), 中 (3, wide), b.
const std::string kMixed =
    "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE4\xB8\xAD"
    "b";
const std::vector<int> kMixedStops = {0, 1, 3, 6, 10, 13, 14};
const std::vector<int> kMixedColumns = {0, 1, 2, 3, 5, 7, 8};
const std::string kZhong = "\xE4\xB8\xAD";

class Utf8ViewTest : public TextViewTest {
protected:
    RecordingSurface window;

    std::vector<CPoint> Stops(int command, int times) {
        std::vector<CPoint> out;
        for (int i = 0; i < times; ++i) {
            view.OnCommand(command);
            out.push_back(view.CursorPos());
        }
        return out;
    }
    std::vector<DrawOp> PaintRow(int row) {
        window.ops.clear();
        view.OnDraw(window);
        return window.TextsInRow(row * 16);
    }
};

TEST_F(Utf8ViewTest, LeftAndRightStepOverWholeCharacters) {
    Load({kMixed});
    std::vector<CPoint> right;
    std::vector<CPoint> left;
    for (std::size_t i = 1; i < kMixedStops.size(); ++i) right.emplace_back(kMixedStops[i], 0);
    for (std::size_t i = kMixedStops.size() - 1; i-- > 0;) left.emplace_back(kMixedStops[i], 0);
    EXPECT_EQ(Stops(ID_EDIT_CHAR_RIGHT, 6), right);
    EXPECT_EQ(Stops(ID_EDIT_CHAR_LEFT, 6), left);
    // Shift+Right selects whole characters too.
    Select(CPoint(1, 0), CPoint(1, 0));
    view.OnCommand(ID_EDIT_EXT_CHAR_RIGHT);
    EXPECT_EQ(view.SelEnd(), CPoint(3, 0));
}

TEST_F(Utf8ViewTest, ColumnsCountCellsPerCharacter) {
    Load({kMixed, "\t" + kZhong + "\tx"});
    for (std::size_t i = 0; i < kMixedStops.size(); ++i)
        EXPECT_EQ(view.ColumnOf(0, kMixedStops[i]), kMixedColumns[i]) << kMixedStops[i];
    // A column inside a wide character snaps to its right side.
    const int charAt[] = {0, 1, 3, 6, 10, 10, 13, 13, 14, 14};
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(view.CharAtColumn(0, column), charAt[column]) << column;
    // Tabs after wide characters stop at their columns: 中 at 4..6, the tab to 8.
    EXPECT_EQ(view.ColumnOf(1, 4), 6);
    EXPECT_EQ(view.ColumnOf(1, 5), 8);
    EXPECT_EQ(view.ViewLineWidth(1), 9);
}

TEST_F(Utf8ViewTest, ALongLineWhoseWidthEqualsItsLengthIsNotTakenForAscii) {
    // A tab and three é: 7 bytes and 7 columns, like the ASCII after them.
    Load({"\t\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(5000, 'a')});
    ASSERT_EQ(view.ViewLineWidth(0), view.ViewLineLength(0));
    EXPECT_EQ(view.ColumnOf(0, 3), 5);
    EXPECT_EQ(view.CharAtColumn(0, 5), 3);
    EXPECT_EQ(view.ColumnOf(0, 7), 7);
}

// A long line is walked in stretches from kept marks; an edit must not leave them stale.
TEST_F(Utf8ViewTest, ColumnsOnALongLineFollowItsEdits) {
    std::string line;
    for (int i = 0; i < 200; ++i)
        line += "\xC3\xA9" + std::string(99, 'a');  // 101 bytes, 100 columns
    Load({line, line});
    for (int k : {0, 1, 41, 81, 199, 200}) EXPECT_EQ(view.ColumnOf(0, k * 101), k * 100) << k;
    EXPECT_EQ(view.ViewLineWidth(0), 20000);
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 0, 0, kZhong + "\t", endLine, endChar);  // 中 and a tab: 4 columns
    for (int k : {0, 81, 200}) EXPECT_EQ(view.ColumnOf(0, 4 + k * 101), 4 + k * 100) << k;
    EXPECT_EQ(view.ViewLineWidth(0), 20004);
    EXPECT_EQ(view.ColumnOf(1, 81 * 101), 8100) << "the other line is as it was";

    // Scrolled far right, the row is drawn from the cell left of the first column.
    view.OnHScroll(SB_THUMBTRACK, 8104);
    ASSERT_EQ(view.FirstColumn(), 8104);
    std::vector<DrawOp> texts = PaintRow(0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].x, 12);
    EXPECT_EQ(texts[0].text.substr(0, 4),
              "a\xC3\xA9"
              "a");
}

TEST_F(Utf8ViewTest, UpAndDownKeepTheColumnAndNeverStopInsideACharacter) {
    Load({kMixed, kZhong + kZhong + kZhong + kZhong, "ab"});
    Select(CPoint(10, 0), CPoint(10, 0));  // before 中, column 5
    // Column 5 is inside the third 中 below: the caret goes after it, then back to 5.
    EXPECT_EQ(Stops(ID_EDIT_LINE_DOWN, 2), (std::vector<CPoint>{{9, 1}, {2, 2}}));
    EXPECT_EQ(Stops(ID_EDIT_LINE_UP, 2), (std::vector<CPoint>{{9, 1}, {10, 0}}));
    // A page move keeps the byte offset where it can: inside a character, its start.
    Select(CPoint(4, 0), CPoint(4, 0));
    view.OnCommand(ID_EDIT_PAGE_DOWN);
    EXPECT_EQ(view.CursorPos(), CPoint(2, 2));
    Load({"ab", kZhong + kZhong});
    Select(CPoint(2, 0), CPoint(2, 0));
    view.OnCommand(ID_EDIT_PAGE_DOWN);
    EXPECT_EQ(view.CursorPos(), CPoint(0, 1));
}

TEST_F(Utf8ViewTest, WordMovesTreatLettersBeyondAsciiAsWordCharacters) {
    // héllo wörld—中文 x: the dash is punctuation, the Chinese characters a word.
    Load({"h\xC3\xA9llo w\xC3\xB6rld\xE2\x80\x94\xE4\xB8\xAD\xE6\x96\x87 x"});
    EXPECT_EQ(Stops(ID_EDIT_WORD_RIGHT, 5),
              (std::vector<CPoint>{{7, 0}, {13, 0}, {16, 0}, {23, 0}, {24, 0}}));
    EXPECT_EQ(Stops(ID_EDIT_WORD_LEFT, 5),
              (std::vector<CPoint>{{23, 0}, {16, 0}, {13, 0}, {7, 0}, {0, 0}}));
    // A double click on ö selects wörld.
    view.OnLButtonDown(CellPoint(7, 0));
    view.OnLButtonUp(CellPoint(7, 0));
    view.OnLButtonDblClk(CellPoint(7, 0));
    EXPECT_EQ(view.SelStart(), CPoint(7, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(13, 0));
}

TEST_F(Utf8ViewTest, AClickLandsBetweenCharacters) {
    Load({kMixed});
    struct Case {
        int column;
        bool rightHalf;
        int caret;
    };
    // Cells: a 0, é 1, € 2, 😀 3-4, 中 5-6, b 7.
    const Case cases[] = {{1, false, 1}, {1, true, 3},  {3, false, 6},  {4, false, 6},
                          {4, true, 10}, {6, true, 13}, {7, false, 13}, {9, false, 14}};
    for (const Case& c : cases) {
        CPoint p = CellPoint(c.column, 0);
        if (c.rightHalf) p.x += 5;
        view.OnLButtonDown(p);
        view.OnLButtonUp(p);
        EXPECT_EQ(view.CursorPos(), CPoint(c.caret, 0)) << c.column << (c.rightHalf ? "R" : "L");
    }
}

TEST_F(Utf8ViewTest, CellsHoldOneCharacterEachAndTwoForAWideOne) {
    Load({"a\xC3\xA9" + kZhong + "\tb"});
    std::vector<DrawOp> texts = PaintRow(0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].x, 20);
    EXPECT_EQ(texts[0].cells, U"a\u00E9\u4E2D" + std::u32string(1, kWideCellRest) + U"    b");

    // Selecting é splits the row at its cell.
    Select(CPoint(1, 0), CPoint(3, 0));
    texts = PaintRow(0);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].x, 28);
    EXPECT_EQ(texts[1].text, "\xC3\xA9");
    EXPECT_EQ(texts[2].x, 36);
}

TEST_F(Utf8ViewTest, AWideCharacterAcrossTheLeftEdgeIsDrawnFromItsFirstCell) {
    Load({kZhong + kZhong + "x"});
    view.OnHScroll(SB_THUMBTRACK, 1);
    ASSERT_EQ(view.FirstColumn(), 1);
    std::vector<DrawOp> texts = PaintRow(0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].x, 12);
    EXPECT_EQ(texts[0].text, kZhong + kZhong + "x");
}

TEST_F(Utf8ViewTest, BrokenSequencesShowAReplacementPerByteAndWindows1252ItsOwnGlyphs) {
    // Deleting the first byte of é leaves its second byte alone.
    Load({"\xC3\xA9x"});
    buffer.DeleteRange(nullptr, 0, 0, 0, 1);
    ASSERT_EQ(buffer.Encoding(), TextEncoding::Utf8);
    EXPECT_EQ(PaintRow(0)[0].cells, U"\uFFFDx");
    EXPECT_EQ(view.ColumnOf(0, 2), 2);

    // Not UTF-8: a byte a character, as the windows-1252 table has it.
    Load({"\xE9\x80\xC3\xA9"});
    ASSERT_EQ(buffer.Encoding(), TextEncoding::Windows1252);
    EXPECT_EQ(PaintRow(0)[0].cells, U"\u00E9\u20AC\u00C3\u00A9");
    EXPECT_EQ(Stops(ID_EDIT_CHAR_RIGHT, 2), (std::vector<CPoint>{{1, 0}, {2, 0}}));
}

TEST_F(Utf8ViewTest, CopyAndDragGiveUnicodeTextWithLfBreaks) {
    LoadText("\xC3\xA9t\xC3\xA9\r\n\xE4\xB8\xAD\r\nz");
    Select(CPoint(2, 0), CPoint(1, 2));
    view.OnCommand(ID_EDIT_COPY);
    EXPECT_EQ(host.clipboard, "t\xC3\xA9\n" + kZhong + "\nz");

    LoadText("\xE9t\r\nx");  // windows-1252: é is E9
    Select(CPoint(0, 0), CPoint(1, 1));
    view.OnCommand(ID_EDIT_COPY);
    EXPECT_EQ(host.clipboard, "\xC3\xA9t\nx");
}

}  // namespace
}  // namespace testing_host
