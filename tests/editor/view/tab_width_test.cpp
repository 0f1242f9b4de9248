// A change of tab width on an open view: the caret stays on its character, every width
// and column mark is made again (long lines too), and the horizontal bar follows.
#include <string>
#include <vector>

#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

class TabWidthTest : public TextViewTest {};

TEST_F(TabWidthTest, AChangeKeepsTheCaretsCharacterAndLaysTheTextOutAgain) {
    // Line 1 is long enough to be walked from its column marks.
    const std::string longLine = "\t" + std::string(5000, 'x') + "\tend";
    Load({"\tab\tc", longLine, std::string(20, 'x')});
    view.PlaceCursor(CPoint(4, 0));  // the c
    ASSERT_EQ(view.ColumnOf(0, 4), 8);
    ASSERT_EQ(view.ColumnOf(1, 5002), 5008);  // the e of "end"
    ASSERT_EQ(view.WidestLine(), 5011);

    host.ClearRecords();
    view.SetTabSize(8);
    EXPECT_EQ(view.TabSize(), 8);
    EXPECT_EQ(view.CursorPos(), CPoint(4, 0));
    EXPECT_EQ(view.ColumnOf(0, 4), 16);
    EXPECT_EQ(host.caretPos, CPoint(20 + 16 * 8, 0));
    EXPECT_EQ(view.ColumnOf(1, 5002), 5016);
    EXPECT_EQ(view.Caches().CharAtColumn(1, 5016, ColumnSnap::HoldingChar), 5002);
    EXPECT_EQ(view.WidestLine(), 5019);
    EXPECT_EQ(host.horz.max, 5018);
    ASSERT_FALSE(host.invalidations.empty());
    EXPECT_TRUE(host.invalidations.back().all);

    // Down aims at the column the caret has now, not the one it had at the old width.
    view.CaretDown(false);
    EXPECT_EQ(view.CursorPos(), CPoint(9, 1));
    view.CaretDown(false);
    EXPECT_EQ(view.CursorPos(), CPoint(16, 2));

    // The same width again is no change; one out of range is the default.
    host.ClearRecords();
    view.SetTabSize(8);
    EXPECT_TRUE(host.invalidations.empty());
    for (int bad : {0, -3, 17}) {
        view.SetTabSize(8);
        view.SetTabSize(bad);
        EXPECT_EQ(view.TabSize(), 4) << bad;
    }
    EXPECT_EQ(view.WidestLine(), 5011);
}

// The load lists the lines that may be wider than its widest plain line; a short line of
// tabs must be among them for the widths that make it the widest.
TEST_F(TabWidthTest, ALoadedTextFindsItsWidestLineAtAnyWidth) {
    Load({std::string(100, 'x'), "\t\t\t\t\t\t\t", std::string(90, 'y')});
    ASSERT_EQ(view.WidestLine(), 100);
    view.SetTabSize(16);
    EXPECT_EQ(view.WidestLine(), 7 * 16);
    EXPECT_EQ(host.horz.max, 7 * 16 - 1);
    view.SetTabSize(1);
    EXPECT_EQ(view.WidestLine(), 100);
}

// Too many lines that may be wider only at a wide tab are not listed: the widest line is
// then found among all of them, the last one too.
TEST_F(TabWidthTest, TooManyLinesToListAtAWideTabAreAllLookedAt) {
    std::vector<std::string> lines(70000, "\t\t");
    lines.insert(lines.begin(), std::string(30, 'x'));
    lines.push_back("\t\t\t\t\t\t\t");
    Load(lines);
    ASSERT_EQ(view.WidestLine(), 30);
    view.SetTabSize(16);
    EXPECT_EQ(view.WidestLine(), 7 * 16);
}

// A view scrolled far right at a wide tab keeps its caret in sight when the width shrinks,
// and shows no columns past the end of the text.
TEST_F(TabWidthTest, ACaretInSightStaysInSight) {
    Load({std::string(10, '\t') + std::string(100, 'x')});
    view.SetTabSize(16);
    view.PlaceCursor(CPoint(10, 0));
    view.ScrollIntoView(view.CursorPos());
    ASSERT_GT(view.FirstColumn(), 100);
    view.SetTabSize(2);
    const int column = view.ColumnOf(0, 10);
    EXPECT_EQ(column, 20);
    EXPECT_LE(view.FirstColumn(), column);
    EXPECT_LE(column, view.FirstColumn() + view.VisibleColumnCount());
    EXPECT_TRUE(host.caretShown);

    // Scrolled away from the caret, the view keeps no columns past the text's end.
    view.SetTabSize(16);
    view.PlaceCursor(CPoint(0, 0));
    view.OnHScroll(SB_THUMBTRACK, 200);
    ASSERT_EQ(view.FirstColumn(), 200);
    view.SetTabSize(2);
    EXPECT_EQ(view.FirstColumn(), view.WidestLine() - view.VisibleColumnCount() + 1);
    EXPECT_EQ(view.CursorPos(), CPoint(0, 0));
}

}  // namespace
}  // namespace testing_host
