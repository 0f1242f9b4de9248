// Text view scroll bars, the scroll messages and the reaction to buffer changes.

#include "res/command_ids.h"
#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

TEST_F(TextViewTest, ScrollBarsCoverTheTextAndTheWindow) {
    Load({std::string(60, 'a'), "b"});
    EXPECT_EQ(host.vert.min, 0);
    EXPECT_EQ(host.vert.max, 1);
    EXPECT_EQ(host.vert.page, 30);
    EXPECT_EQ(host.vert.pos, 0);
    EXPECT_EQ(host.horz.max, 59);
    EXPECT_EQ(host.horz.page, 40);
}

TEST_F(TextViewTest, VerticalScrollRequests) {
    struct Case {
        const char* name;
        int code, fromTop, pos, toTop;
    } cases[] = {
        {"bottom", SB_BOTTOM, 0, 0, 71},
        {"page down", SB_PAGEDOWN, 0, 0, 29},
        {"page up", SB_PAGEUP, 50, 0, 21},
        {"page up near the top", SB_PAGEUP, 10, 0, 0},
        {"line down", SB_LINEDOWN, 5, 0, 6},
        {"line up at the top", SB_LINEUP, 0, 0, 0},
        {"top", SB_TOP, 50, 0, 0},
        {"thumb track", SB_THUMBTRACK, 3, 40, 40},
        {"thumb past the end", SB_THUMBPOSITION, 3, 400, 99},
        {"page down at the end", SB_PAGEDOWN, 99, 0, 99},
    };
    LoadNumbered(100);
    for (const Case& c : cases) {
        view.OnVScroll(SB_THUMBTRACK, c.fromTop);
        host.ClearRecords();
        view.OnVScroll(c.code, c.pos);
        EXPECT_EQ(view.TopLine(), c.toTop) << c.name;
        EXPECT_EQ(host.vert.pos, c.toTop) << c.name;
        if (c.toTop != c.fromTop) {
            ASSERT_EQ(host.scrolls.size(), 1u) << c.name;
            EXPECT_EQ(host.scrolls[0].dy, (c.fromTop - c.toTop) * 16) << c.name;
            EXPECT_FALSE(host.scrolls[0].clip) << c.name;
            EXPECT_EQ(host.updates, 1) << c.name;
        } else {
            EXPECT_TRUE(host.scrolls.empty()) << c.name;
        }
    }
}

TEST_F(TextViewTest, TheEndOfScrollNotificationChangesNothing) {
    LoadNumbered(100);
    view.OnVScroll(SB_THUMBTRACK, 7);
    int sets = host.vertSets;
    host.ClearRecords();
    view.OnVScroll(SB_ENDSCROLL, 50);
    view.OnHScroll(SB_ENDSCROLL, 50);
    EXPECT_EQ(view.TopLine(), 7);
    EXPECT_EQ(host.vertSets, sets);
    EXPECT_TRUE(host.scrolls.empty());
}

TEST_F(TextViewTest, HorizontalScrollRequestsMoveOnlyTheTextArea) {
    struct Case {
        const char* name;
        int code, from, pos, to;
    } cases[] = {
        {"right edge", SB_BOTTOM, 0, 0, 61},
        {"page right", SB_PAGEDOWN, 0, 0, 39},
        {"line left at the edge", SB_LINEUP, 0, 0, 0},
        {"thumb past the end", SB_THUMBTRACK, 0, 500, 99},
        {"left edge", SB_TOP, 30, 0, 0},
    };
    Load({std::string(100, 'x'), "y"});
    for (const Case& c : cases) {
        view.OnHScroll(SB_THUMBTRACK, c.from);
        host.ClearRecords();
        view.OnHScroll(c.code, c.pos);
        EXPECT_EQ(view.FirstColumn(), c.to) << c.name;
        EXPECT_EQ(host.horz.pos, c.to) << c.name;
        if (c.to != c.from) {
            ASSERT_EQ(host.scrolls.size(), 1u) << c.name;
            EXPECT_EQ(host.scrolls[0].dx, (c.from - c.to) * 8) << c.name;
            EXPECT_EQ(host.scrolls[0].clip, CRect(20, 0, 340, 480)) << c.name;
        }
    }
    // The caret follows the text: at column 0 it is left of the first column, so hidden.
    view.OnHScroll(SB_THUMBTRACK, 5);
    EXPECT_FALSE(host.caretShown);
    view.OnHScroll(SB_TOP, 0);
    EXPECT_TRUE(host.caretShown);
    EXPECT_EQ(host.caretPos, CPoint(20, 0));
}

TEST_F(TextViewTest, ATextThatComesToFitIsShownFromTheTopWithADisabledBar) {
    LoadNumbered(100);
    view.OnVScroll(SB_THUMBTRACK, 50);
    host.ClearRecords();
    buffer.DeleteRange(nullptr, 10, 0, 99, 6);
    EXPECT_EQ(view.TopLine(), 0);
    bool erasedAll = false;
    for (const Invalidation& inv : host.invalidations) erasedAll |= inv.all && inv.erase;
    EXPECT_TRUE(erasedAll);
    EXPECT_EQ(host.vert.max, 10);
    EXPECT_EQ(host.vert.page, 30);
    EXPECT_EQ(host.vert.pos, 0);
}

TEST_F(TextViewTest, InsertingLinesAboveTheTopKeepsTheSameTextInView) {
    LoadNumbered(100);
    view.OnVScroll(SB_THUMBTRACK, 40);
    Select(CPoint(1, 45), CPoint(3, 50));
    host.ClearRecords();

    int endLine, endChar;
    buffer.InsertString(nullptr, 10, 0, "new\r\nnew\r\n", endLine, endChar);

    EXPECT_EQ(view.TopLine(), 42);
    EXPECT_EQ(view.CursorPos(), CPoint(3, 52));
    EXPECT_EQ(view.AnchorPos(), CPoint(1, 47));
    EXPECT_EQ(view.SelStart(), CPoint(1, 47));
    EXPECT_EQ(view.SelEnd(), CPoint(3, 52));
    EXPECT_EQ(host.vert.max, 101);
    EXPECT_EQ(host.caretPos, CPoint(20 + 24, 10 * 16));
}

TEST_F(TextViewTest, AChangeRepaintsFromItsLineDown) {
    LoadNumbered(100);
    int endLine, endChar;
    buffer.InsertString(nullptr, 3, 0, "x", endLine, endChar);
    ASSERT_FALSE(host.invalidations.empty());
    EXPECT_EQ(host.invalidations[0].rect, CRect(0, 48, 340, 480));
    EXPECT_FALSE(host.invalidations[0].erase);

    view.OnVScroll(SB_THUMBTRACK, 50);
    host.ClearRecords();
    buffer.InsertString(nullptr, 70, 0, "\r\n", endLine, endChar);
    ASSERT_FALSE(host.invalidations.empty());
    EXPECT_EQ(host.invalidations[0].rect, CRect(0, 20 * 16, 340, 480));
}

TEST_F(TextViewTest, ALockedHorizontalBarIsLeftAloneButTheWidestLineIsForgotten) {
    Load({"short", "x"});
    EXPECT_EQ(host.horz.max, 4);
    int sets = host.horzSets;
    view.LockHorzBar(true);
    int endLine, endChar;
    buffer.InsertString(nullptr, 1, 0, std::string(30, 'w'), endLine, endChar);
    EXPECT_EQ(host.horzSets, sets);
    view.LockHorzBar(false);
    view.SyncHorzScrollBar(false);
    EXPECT_EQ(host.horz.max, 30);
}

// Lines added or removed inside the window: the rows below keep their pixels and move
// by the lines that came or went; only the changed rows are painted again. A change
// above the window changes what every row shows.
TEST_F(TextViewTest, LinesThatComeOrGoMoveTheRowsBelowThem) {
    struct Case {
        const char* name;
        int line, pos, endLine, endPos;  // the end of a deletion
        const char* inserted;            // inserted at (pos, line) instead when not null
        int shift;                       // rows moved, 0: none
        int areaTop;                     // first pixel row of the moved area
        int firstRow, lastRow;           // the rows painted again (lastRow -1: to the bottom)
        bool countingLines = false;      // each line's state is the count of lines above
    } cases[] = {
        {"Enter", 12, 3, -1, 0, "\r\n", 1, 16 * 3, 2, 3},
        {"two lines pasted", 12, 0, -1, 0, "a\r\nb\r\nc", 2, 16 * 3, 2, 4},
        {"lines joined", 12, 2, 14, 1, nullptr, -2, 16 * 3, 2, 2},
        {"change above the window", 3, 0, -1, 0, "\r\n", 0, 0, 0, -1},
        {"colours below change", 12, 3, -1, 0, "\r\n", 0, 0, 2, -1, true},
    };
    for (const Case& c : cases) {
        LoadNumbered(100);
        view.OnVScroll(SB_THUMBTRACK, 10);
        view.parser = nullptr;
        if (c.countingLines)
            view.parser = [](std::uint32_t cookie, int, TextBlock*, int&) { return cookie + 1; };
        view.EndCookie(40);  // as painting the window leaves it
        host.ClearRecords();
        int endLine = 0;
        int endChar = 0;
        if (c.inserted)
            buffer.InsertString(nullptr, c.line, c.pos, c.inserted, endLine, endChar);
        else
            buffer.DeleteRange(nullptr, c.line, c.pos, c.endLine, c.endPos);
        if (c.shift == 0) {
            EXPECT_TRUE(host.scrolls.empty()) << c.name;
        } else {
            ASSERT_EQ(host.scrolls.size(), 1u) << c.name;
            EXPECT_EQ(host.scrolls[0].dx, 0) << c.name;
            EXPECT_EQ(host.scrolls[0].dy, c.shift * 16) << c.name;
            ASSERT_TRUE(host.scrolls[0].clip) << c.name;
            EXPECT_EQ(host.scrolls[0].clip->top, c.areaTop) << c.name;
            EXPECT_EQ(host.scrolls[0].clip->bottom, host.client.bottom) << c.name;
        }
        ASSERT_FALSE(host.invalidations.empty()) << c.name;
        const CRect painted = host.invalidations[0].rect;
        EXPECT_EQ(painted.top, std::max(c.firstRow, 0) * 16) << c.name;
        EXPECT_EQ(painted.bottom, c.lastRow == -1 ? host.client.bottom : (c.lastRow + 1) * 16)
            << c.name;
    }
}

// End, then Home, on a long indented line: the caret goes to the first non-blank column,
// and the view goes back to column 0 when that column fits the first screen width; a
// column further right than that is brought to the left edge, as before.
TEST_F(TextViewTest, ScrollingBackLeftGoesToColumnZeroWhenTheCaretFitsTheFirstScreen) {
    const std::string indent(8, ' ');
    const std::string deep(300, ' ');
    Load({indent + std::string(500, 'x'), "short", deep + std::string(500, 'y')});
    ASSERT_LT(8, view.VisibleColumnCount());
    struct Case {
        int line;
        int firstColumn;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 300}}) {
        view.PlaceCursor(CPoint(0, c.line));
        view.OnCommand(ID_EDIT_LINE_END);
        ASSERT_GT(view.FirstColumn(), 400) << c.line;
        view.OnCommand(ID_EDIT_HOME);
        EXPECT_EQ(view.CursorPos(), CPoint(c.firstColumn == 0 ? 8 : 300, c.line)) << c.line;
        EXPECT_EQ(view.FirstColumn(), c.firstColumn) << c.line;
    }
}
}  // namespace
}  // namespace testing_host
