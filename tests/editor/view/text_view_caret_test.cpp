// Text view caret, selection and the keyboard movement commands.

#include <ostream>

#include "res/command_ids.h"
#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

// Drives the text view through commands and keys and checks the cursor, anchor, selection and
// scrolling that result. A table of MoveCase rows covers the plain movements: one test body loads
// the lines, sets the selection and sends the commands in order to the same view, so each command
// starts from the state the one before left. The separate tests cover what needs more than a table
// row, and read scrolls, repaints and caret calls back from the recording host. Positions are
// character index and line index; the pixel values follow from a 20-pixel margin and cells of 8 by
// 16 in a 340 by 480 window, hence 40 columns and 30 rows.
struct MoveCase {
    // Also becomes the last part of the test's name, so it has to be unique in the table and hold
    // nothing but letters, digits or underscores.
    const char* name;
    std::vector<std::string> lines;
    CPoint anchor, cursor;  // the selection runs between them before the move
    std::vector<int> commands;
    // Needs one entry per command, including the commands that are expected to leave the cursor
    // where it is.
    std::vector<CPoint> stops;  // the cursor after each command
    // These ends are not sorted. Extending backwards from the end of the text to its beginning
    // expects the start at (4, 5) and the end at (0, 0).
    CPoint selStart, selEnd;    // the selection after the last one
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MoveCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class TextViewMoveTest : public TextViewTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(TextViewMoveTest, Moves) {
    const MoveCase& c = GetParam();
    Load(c.lines);
    Select(c.anchor, c.cursor);
    // Has to be fatal and come before the loop, which indexes the stops by command number and
    // would read past the end of a shorter list.
    ASSERT_EQ(c.commands.size(), c.stops.size());
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
        // A movement that has nowhere to go still counts as handled: Left at (0, 0) returns true
        // and stays.
        EXPECT_TRUE(view.OnCommand(c.commands[i]));
        EXPECT_EQ(view.CursorPos(), c.stops[i]) << "after command " << i;
    }
    // Checked once, after the last command. A plain move leaves both ends on the cursor, an
    // extending one leaves the start behind.
    EXPECT_EQ(view.SelStart(), c.selStart);
    EXPECT_EQ(view.SelEnd(), c.selEnd);
}

// The last line has index 5 and four characters, so the end of the text is (4, 5).
const std::vector<std::string> kSix = {"zero", "one", "two", "three", "four", "five"};
// Word stops fall at 0, 3, 4, 9 and 12: the dot at 3 is a word of its own, and the two blanks at 7
// and 8 are skipped together with the word before them.
const std::vector<std::string> kWords = {"foo.bar  baz"};

// Vertical moves aim at a remembered column, not at a character index. From column 10, Down onto
// "abc" stops at 3, and the next Down returns to 10. Down from column 5 onto "\tx" gives index 2,
// because the tab fills columns 0 to 3, x is column 4 and the line ends at column 5. Plain moves
// first collapse a selection: Left and Right then stop at its near end, while Up goes on from
// there, so (4, 1) to (1, 1) ends at (1, 0). The closing lambda supplies the test names.
INSTANTIATE_TEST_SUITE_P(
    Commands, TextViewMoveTest,
    ::testing::Values(
        MoveCase{"LeftAtTheStartStays",
                 kSix,
                 {0, 0},
                 {0, 0},
                 {ID_EDIT_CHAR_LEFT},
                 {{0, 0}},
                 {0, 0},
                 {0, 0}},
        MoveCase{"RightAtTheEndStays",
                 kSix,
                 {4, 5},
                 {4, 5},
                 {ID_EDIT_CHAR_RIGHT},
                 {{4, 5}},
                 {4, 5},
                 {4, 5}},
        MoveCase{"LeftWrapsToTheLineAbove",
                 kSix,
                 {0, 5},
                 {0, 5},
                 {ID_EDIT_CHAR_LEFT},
                 {{4, 4}},
                 {4, 4},
                 {4, 4}},
        MoveCase{"RightWrapsToTheLineBelow",
                 kSix,
                 {4, 4},
                 {4, 4},
                 {ID_EDIT_CHAR_RIGHT},
                 {{0, 5}},
                 {0, 5},
                 {0, 5}},
        MoveCase{"LeftCollapsesToTheSelectionStart",
                 {"", "", "", "0123456789"},
                 {2, 3},
                 {7, 3},
                 {ID_EDIT_CHAR_LEFT},
                 {{2, 3}},
                 {2, 3},
                 {2, 3}},
        MoveCase{"RightCollapsesToTheSelectionEnd",
                 {"", "", "", "0123456789"},
                 {7, 3},
                 {2, 3},
                 {ID_EDIT_CHAR_RIGHT},
                 {{7, 3}},
                 {7, 3},
                 {7, 3}},
        MoveCase{"ShiftLeftExtendsInstead",
                 {"0123456789"},
                 {2, 0},
                 {7, 0},
                 {ID_EDIT_EXT_CHAR_LEFT},
                 {{6, 0}},
                 {2, 0},
                 {6, 0}},
        MoveCase{"ShiftRightThreeTimes",
                 {"abcd"},
                 {0, 0},
                 {0, 0},
                 {ID_EDIT_EXT_CHAR_RIGHT, ID_EDIT_EXT_CHAR_RIGHT, ID_EDIT_EXT_CHAR_RIGHT},
                 {{1, 0}, {2, 0}, {3, 0}},
                 {0, 0},
                 {3, 0}},
        MoveCase{"WordLeftStops",
                 kWords,
                 {12, 0},
                 {12, 0},
                 {ID_EDIT_WORD_LEFT, ID_EDIT_WORD_LEFT, ID_EDIT_WORD_LEFT, ID_EDIT_WORD_LEFT,
                  ID_EDIT_WORD_LEFT},
                 {{9, 0}, {4, 0}, {3, 0}, {0, 0}, {0, 0}},
                 {0, 0},
                 {0, 0}},
        MoveCase{"WordRightStops",
                 kWords,
                 {0, 0},
                 {0, 0},
                 {ID_EDIT_WORD_RIGHT, ID_EDIT_WORD_RIGHT, ID_EDIT_WORD_RIGHT, ID_EDIT_WORD_RIGHT,
                  ID_EDIT_WORD_RIGHT},
                 {{3, 0}, {4, 0}, {9, 0}, {12, 0}, {12, 0}},
                 {12, 0},
                 {12, 0}},
        MoveCase{"WordLeftCrossesBlanksAndTheLineBreak",
                 {"ab cd", "  x"},
                 {2, 1},
                 {2, 1},
                 {ID_EDIT_WORD_LEFT, ID_EDIT_WORD_LEFT},
                 {{0, 1}, {3, 0}},
                 {3, 0},
                 {3, 0}},
        MoveCase{"WordRightSkipsAnEmptyLine",
                 {"abc", "", "def"},
                 {3, 0},
                 {3, 0},
                 {ID_EDIT_WORD_RIGHT},
                 {{0, 2}},
                 {0, 2},
                 {0, 2}},
        MoveCase{"WordRightCollapsesLikeRight",
                 kWords,
                 {1, 0},
                 {5, 0},
                 {ID_EDIT_WORD_RIGHT},
                 {{5, 0}},
                 {5, 0},
                 {5, 0}},
        MoveCase{"ShiftWordRightExtends",
                 kWords,
                 {0, 0},
                 {0, 0},
                 {ID_EDIT_EXT_WORD_RIGHT, ID_EDIT_EXT_WORD_RIGHT},
                 {{3, 0}, {4, 0}},
                 {0, 0},
                 {4, 0}},
        MoveCase{"DownKeepsTheIdealColumn",
                 {"0123456789ab", "abc", "01234567890123456789"},
                 {10, 0},
                 {10, 0},
                 {ID_EDIT_LINE_DOWN, ID_EDIT_LINE_DOWN, ID_EDIT_LINE_UP, ID_EDIT_LINE_UP},
                 {{3, 1}, {10, 2}, {3, 1}, {10, 0}},
                 {10, 0},
                 {10, 0}},
        MoveCase{"DownAimsAtTheColumnAcrossTabs",
                 {"abcdef", "\tx"},
                 {5, 0},
                 {5, 0},
                 {ID_EDIT_LINE_DOWN},
                 {{2, 1}},
                 {2, 1},
                 {2, 1}},
        MoveCase{"UpCollapsesToTheStartThenMoves",
                 {"abcdef", "abcdef"},
                 {4, 1},
                 {1, 1},
                 {ID_EDIT_LINE_UP},
                 {{1, 0}},
                 {1, 0},
                 {1, 0}},
        MoveCase{"DownAtTheLastLineStays",
                 {"abc", "de"},
                 {1, 1},
                 {1, 1},
                 {ID_EDIT_LINE_DOWN},
                 {{1, 1}},
                 {1, 1},
                 {1, 1}},
        MoveCase{"SmartHomeToggles",
                 {"    abc"},
                 {7, 0},
                 {7, 0},
                 {ID_EDIT_HOME, ID_EDIT_HOME, ID_EDIT_HOME},
                 {{4, 0}, {0, 0}, {4, 0}},
                 {4, 0},
                 {4, 0}},
        MoveCase{"HomeOnABlankLineGoesToZero",
                 {" \t  "},
                 {3, 0},
                 {3, 0},
                 {ID_EDIT_HOME},
                 {{0, 0}},
                 {0, 0},
                 {0, 0}},
        MoveCase{"ShiftEndSelectsToTheLineEnd",
                 {"abcdef"},
                 {2, 0},
                 {2, 0},
                 {ID_EDIT_EXT_LINE_END},
                 {{6, 0}},
                 {2, 0},
                 {6, 0}},
        MoveCase{"CtrlEndAndCtrlShiftHome",
                 kSix,
                 {2, 2},
                 {2, 2},
                 {ID_EDIT_TEXT_END, ID_EDIT_EXT_TEXT_BEGIN},
                 {{4, 5}, {0, 0}},
                 {4, 5},
                 {0, 0}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(TextViewTest, PageDownMovesTopAndCursorByOneLessThanAPage) {
    LoadNumbered(100);
    // Every line has at least six characters, so index 5 exists wherever paging lands and the
    // column never gets clamped.
    Select(CPoint(5, 3), CPoint(5, 3));
    view.OnCommand(ID_EDIT_PAGE_DOWN);
    // The window holds 30 rows and a page step is 29, so one row of the old page stays in sight.
    // Top goes from 0 to 29 and the cursor from 3 to 32.
    EXPECT_EQ(view.TopLine(), 29);
    EXPECT_EQ(view.CursorPos(), CPoint(5, 32));
    // The amount is negative because the contents move up when the view goes forward.
    EXPECT_EQ(host.scrolls.back().dy, -29 * 16);
    // The cursor goes 61, 90, then stops at the last line, 99; the fourth step has nothing left to
    // move.
    for (int i = 0; i < 4; ++i) view.OnCommand(ID_EDIT_PAGE_DOWN);
    EXPECT_EQ(view.CursorPos(), CPoint(5, 99));
    view.OnCommand(ID_EDIT_EXT_PAGE_UP);
    EXPECT_EQ(view.CursorPos(), CPoint(5, 70));
    EXPECT_EQ(view.AnchorPos(), CPoint(5, 99));
}

TEST_F(TextViewTest, PagingInAWindowLessThanARowHighStaysInTheText) {
    // A height of 10 holds no whole 16-pixel row, so a step of one less than a page must not turn
    // negative and run the wrong way.
    host.client = CRect(0, 0, 340, 10);
    LoadNumbered(3);
    view.OnCommand(ID_EDIT_PAGE_DOWN);
    EXPECT_EQ(view.CursorPos().y, 0);
    EXPECT_GE(view.TopLine(), 0);
    view.OnCommand(ID_EDIT_TEXT_END);
    view.OnCommand(ID_EDIT_PAGE_UP);
    EXPECT_EQ(view.CursorPos().y, 2);
    EXPECT_GE(view.TopLine(), 0);
    EXPECT_LE(view.TopLine(), 2);
}

TEST_F(TextViewTest, CtrlUpAndDownScrollWithoutMovingTheCursor) {
    LoadNumbered(3);
    view.OnCommand(ID_EDIT_SCROLL_UP);
    EXPECT_EQ(view.TopLine(), 0);
    // At the top the command ends before asking the host for a scroll; not even one by zero pixels
    // is recorded.
    EXPECT_TRUE(host.scrolls.empty());
    for (int i = 0; i < 4; ++i) view.OnCommand(ID_EDIT_SCROLL_DOWN);
    // The last line may become the top row even though all three lines fit in the window. Two of
    // the four commands reach that limit and the other two do nothing.
    EXPECT_EQ(view.TopLine(), 2);
    EXPECT_EQ(host.scrolls.size(), 2u);
    EXPECT_EQ(host.scrolls[0].dy, -16);
    // Scrolling by command asks for no immediate update, unlike ScrollIntoView, for which the
    // vertical test below counts one per scroll.
    EXPECT_EQ(host.updates, 0);
    EXPECT_EQ(view.CursorPos(), CPoint(0, 0));
}

TEST_F(TextViewTest, ScrollIntoViewHorizontallyOnlyPastTheLastVisibleColumn) {
    Load({std::string(100, 'x')});
    // The text area is 320 pixels wide, so columns 0 to 39 are in sight and this is the last of
    // them.
    view.PlaceCursor(CPoint(39, 0));
    view.OnCommand(ID_EDIT_CHAR_RIGHT);  // column 40 = first column + visible columns
    // A caret at column 40 sits right on the window's edge and is tolerated; column 41 is the
    // first that scrolls.
    EXPECT_EQ(view.FirstColumn(), 0);
    view.OnCommand(ID_EDIT_CHAR_RIGHT);
    EXPECT_EQ(view.FirstColumn(), 1);
    // One column is 8 pixels, and the contents move left.
    EXPECT_EQ(host.scrolls.back().dx, -8);
    EXPECT_EQ(host.horz.pos, 1);
    view.OnCommand(ID_EDIT_HOME);
    // Going back to column 0 brings the first column back with it.
    EXPECT_EQ(view.FirstColumn(), 0);
}

TEST_F(TextViewTest, ScrollIntoViewVertically) {
    LoadNumbered(100);
    view.ScrollIntoView(CPoint(0, 30));
    EXPECT_EQ(view.TopLine(), 1);
    view.ScrollIntoView(CPoint(0, 29));
    EXPECT_EQ(view.TopLine(), 1);
    view.ScrollIntoView(CPoint(0, 0));
    EXPECT_EQ(view.TopLine(), 0);
    // Two of the three calls really scrolled, and each of those asked for one update.
    EXPECT_EQ(host.updates, 2);
}

TEST_F(TextViewTest, UpAfterAClickAimsAtTheLastKeyboardColumn) {
    Load({"0123456789abcdef", "0123456789abcdef", "0123456789abcdef"});
    view.PlaceCursor(CPoint(9, 2));
    view.OnCommand(ID_EDIT_CHAR_RIGHT);  // keyboard: column 10
    // A mouse click moves the cursor but leaves the remembered column at 10, where the keyboard
    // put it.
    view.OnLButtonDown(CellPoint(2, 1));
    view.OnLButtonUp(CellPoint(2, 1));
    EXPECT_EQ(view.CursorPos(), CPoint(2, 1));
    view.OnCommand(ID_EDIT_LINE_UP);
    EXPECT_EQ(view.CursorPos(), CPoint(10, 0));
}

TEST_F(TextViewTest, TheCaretIsATwoPixelBlockAtTheCursorWhileFocused) {
    Load({"a\tbc", "xyz"});
    view.PlaceCursor(CPoint(2, 1));
    EXPECT_EQ(host.caretSize, CSize(2, 16));
    // Index 2 on a line without tabs is column 2: 20 for the margin plus two cells of 8.
    EXPECT_EQ(host.caretPos, CPoint(20 + 16, 16));
    EXPECT_TRUE(host.caretShown);
    view.PlaceCursor(CPoint(2, 0));
    // The same index behind the tab is column 4, since the tab runs from column 1 to the next
    // multiple of 4.
    EXPECT_EQ(host.caretPos, CPoint(20 + 32, 0));
    // The remembered column counts cells, not characters, and PlaceCursor sets it.
    EXPECT_EQ(view.Selection().IdealColumn(), 4);

    view.OnKillFocus();
    EXPECT_FALSE(host.caretShown);
    view.OnSetFocus();
    EXPECT_TRUE(host.caretShown);
    // The caret returns to where it was, so losing the focus must not disturb the cursor.
    EXPECT_EQ(host.caretPos, CPoint(20 + 32, 0));
}

TEST_F(TextViewTest, PointToTextFindsTheCharacterUnderTheCell) {
    Load({"ab\tcd", "x"});
    // The tab here covers columns 2 and 3, so both of its cells give index 2 and c starts at x =
    // 20 + 32. Points outside the text are clamped: the margin to index 0, the far right to the
    // line's length, and above or below to the first or last line.
    struct Case {
        CPoint p, text;
    } cases[] = {
        {{21, 1}, {0, 0}},      {{20 + 8, 15}, {1, 0}},
        {{20 + 16, 0}, {2, 0}},                       // first cell of the tab
        {{20 + 31, 0}, {2, 0}},                       // its last cell
        {{20 + 32, 0}, {3, 0}}, {{339, 0}, {5, 0}},   // beyond the end of the line
        {{5, 0}, {0, 0}},                             // in the margin
        {{25, 16}, {0, 1}},     {{25, 400}, {0, 1}},  // below the text: last line
        {{25, -30}, {0, 0}},
    };
    for (const Case& c : cases) {
        CPoint t = view.PointToText(c.p);
        EXPECT_EQ(t, c.text) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(view.TextToPoint(CPoint(3, 1)), CPoint(20 + 8, 16));
    // Half of an 8-pixel cell. Hit-testing a point moved by it finds the nearer cell edge instead
    // of the cell under the point.
    EXPECT_EQ(view.NudgeHalfChar(CPoint(0, 0)), CPoint(4, 0));
}

TEST_F(TextViewTest, SelectRangeRepaintsOnlyTheRowsThatChange) {
    LoadNumbered(40);
    Select(CPoint(0, 2), CPoint(0, 5));
    // Drops the repaints caused by the setup, so that the count below covers the one change.
    host.ClearRecords();
    view.SelectRange(CPoint(0, 2), CPoint(3, 8));  // only the end moves
    ASSERT_EQ(host.invalidations.size(), 1u);
    EXPECT_EQ(host.invalidations[0].rect, CRect(0, 5 * 16, 340, 9 * 16));
    host.ClearRecords();
    view.SelectRange(CPoint(0, 2), CPoint(3, 8));
    // Setting the same range again must cost no repaint.
    EXPECT_TRUE(host.invalidations.empty());
    view.SelectRange(CPoint(0, 10), CPoint(0, 11));
    ASSERT_EQ(host.invalidations.size(), 2u);
    EXPECT_EQ(host.invalidations[0].rect, CRect(0, 160, 340, 192));
    EXPECT_EQ(host.invalidations[1].rect, CRect(0, 32, 340, 144));
    // No background erase is asked for.
    EXPECT_FALSE(host.invalidations[1].erase);
}

TEST_F(TextViewTest, SelectionContainsIsHalfOpen) {
    Load({"abcdef", "abcdef", "abcdef"});
    // Given backwards, with the anchor below the cursor, to show that SelectionBounds sorts the
    // ends.
    view.SelectRange(CPoint(4, 2), CPoint(2, 0));
    CPoint start, end;
    view.SelectionBounds(start, end);
    EXPECT_EQ(start, CPoint(2, 0));
    EXPECT_EQ(end, CPoint(4, 2));
    EXPECT_FALSE(view.SelectionContains(CPoint(1, 0)));
    EXPECT_TRUE(view.SelectionContains(CPoint(2, 0)));
    EXPECT_TRUE(view.SelectionContains(CPoint(0, 1)));
    EXPECT_TRUE(view.SelectionContains(CPoint(3, 2)));
    // The end is excluded, so the position just behind the last selected character is outside.
    EXPECT_FALSE(view.SelectionContains(CPoint(4, 2)));
    view.SelectRange(CPoint(1, 1), CPoint(3, 1));
    EXPECT_TRUE(view.SelectionContains(CPoint(1, 1)));
    EXPECT_FALSE(view.SelectionContains(CPoint(3, 1)));
    // Index 2 lies between 1 and 3, but on the line above the selection.
    EXPECT_FALSE(view.SelectionContains(CPoint(2, 0)));
}

// --- keys

TEST_F(TextViewTest, KeysOfTheViewTableRunTheirCommands) {
    Load({"abc def", "second"});
    EXPECT_TRUE(view.PreTranslateKey(VK_RIGHT, ACC_CTRL));
    // The word step passes over the blank as well and stops at the start of "def".
    EXPECT_EQ(view.CursorPos(), CPoint(4, 0));
    EXPECT_TRUE(view.PreTranslateKey(VK_DOWN, ACC_SHIFT));
    EXPECT_EQ(view.CursorPos(), CPoint(4, 1));
    EXPECT_EQ(view.AnchorPos(), CPoint(4, 0));
    EXPECT_TRUE(view.PreTranslateKey('A', ACC_CTRL));
    EXPECT_EQ(view.SelEnd(), CPoint(6, 1));
    // False means the table has no such key, so the caller may go on handling it.
    EXPECT_FALSE(view.PreTranslateKey('Q', ACC_CTRL | ACC_ALT));
    EXPECT_FALSE(view.PreTranslateKey('a', 0)) << "typing is not a key of the table";
}

TEST_F(TextViewTest, KeysWhoseCommandsDoNothingHereAreStillConsumed) {
    Load({"abc"});
    view.PlaceCursor(CPoint(2, 0));
    // The first element fixes the list's type as pairs of int, and the braced ones after it are
    // converted to that.
    for (auto [key, mods] : {std::pair{int(VK_BACK), int(ACC_CTRL)},
                             {int(VK_F2), ACC_CTRL | ACC_SHIFT},
                             {'C', ACC_CTRL},
                             {'V', ACC_CTRL},
                             {int(VK_DELETE), 0}}) {
        EXPECT_TRUE(view.PreTranslateKey(key, mods)) << key;
    }
    // Consuming a key must leave the text, the caret and the clipboard untouched when there is no
    // selection to act on.
    EXPECT_EQ(buffer.Line(0), "abc");
    EXPECT_EQ(view.CursorPos(), CPoint(2, 0));
    EXPECT_EQ(host.clipboardWrites, 0);
    // A command the view handles returns true even with no bookmark to clear; one it does not
    // handle returns false.
    EXPECT_TRUE(view.OnCommand(ID_EDIT_CLEAR_BOOKMARKS));
    EXPECT_FALSE(view.OnCommand(ID_EDIT_DELETE_WORD_BACK));
}

TEST_F(TextViewTest, BookmarksMoveBetweenLinesAndTheCaretGoesToThem) {
    Load({"zero", "one", "two", "three", "four", "five", "six"});
    view.PlaceCursor(CPoint(2, 2));
    // The ids of the numbered bookmark commands are consecutive, so the digit is added to the
    // first.
    view.OnCommand(ID_EDIT_TOGGLE_BOOKMARK0 + 3);
    EXPECT_EQ(buffer.LineFlags(2), LN_BOOKMARK(3));

    // Set again on another line: the number moves, and both lines are repainted.
    view.PlaceCursor(CPoint(1, 5));
    host.invalidations.clear();
    view.OnCommand(ID_EDIT_TOGGLE_BOOKMARK0 + 3);
    view.OnCommand(ID_EDIT_TOGGLE_BOOKMARK0 + 4);
    EXPECT_EQ(buffer.LineFlags(2), 0u);
    EXPECT_EQ(buffer.LineFlags(5), LN_BOOKMARK(3) | LN_BOOKMARK(4));
    EXPECT_FALSE(host.invalidations.empty());
    EXPECT_EQ(view.CursorPos(), CPoint(1, 5)) << "toggling leaves the caret";

    // Going drops the selection and puts the caret at the line's start for good.
    view.SelectRange(CPoint(0, 0), CPoint(3, 1));
    view.OnCommand(ID_EDIT_GO_BOOKMARK0 + 4);
    EXPECT_EQ(view.CursorPos(), CPoint(0, 5));
    EXPECT_FALSE(view.HasSelection());
    view.OnCommand(ID_EDIT_LINE_DOWN);
    // Landing at index 0 shows that the jump also reset the remembered column; otherwise Down
    // would aim at an older one.
    EXPECT_EQ(view.CursorPos(), CPoint(0, 6));

    // Going to a number that no line carries leaves the cursor alone.
    view.OnCommand(ID_EDIT_GO_BOOKMARK0 + 7);  // not set
    EXPECT_EQ(view.CursorPos(), CPoint(0, 6));

    view.PlaceCursor(CPoint(0, 5));
    view.OnCommand(ID_EDIT_TOGGLE_BOOKMARK0 + 3);  // on its own line: off
    // Toggling clears just that number's bit, so 4 stays on the line.
    EXPECT_EQ(buffer.LineFlags(5), LN_BOOKMARK(4));
}

}  // namespace
}  // namespace testing_host
