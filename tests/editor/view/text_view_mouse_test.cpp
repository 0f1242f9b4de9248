// Text view mouse selection, auto-scroll, pointer shapes, copy and dragging text out.

#include "res/command_ids.h"
#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

// Plays mouse presses, moves, releases and timer ticks to the view and checks the selection
// together with what the host recorded: capture, timers, scrolls, pointer shape, drags and
// clipboard. Where the press lands picks the mode: whole lines from the margin, characters in the
// text, words with Ctrl or a double click, or a possible drag inside the selection. Moves and
// ticks then extend the range until the release or a loss of focus ends it. The modifier keys are
// flags on the host that stay set until a test changes them. Copying, selecting everything and the
// clipboard helpers are checked at the end.
class TextViewMouseTest : public TextViewTest {
protected:
    static CPoint Margin(int row) { return CPoint(5, row * 16 + 4); }
    CPoint Selected() const { return view.SelStart(); }
    // Compares the sorted bounds, so it passes whichever end the cursor is on; tests that care
    // about the direction check CursorPos as well.
    void ExpectSelection(CPoint from, CPoint to) {
        CPoint start, end;
        view.SelectionBounds(start, end);
        EXPECT_EQ(start, from);
        EXPECT_EQ(end, to);
    }
};

// --- the selection margin

TEST_F(TextViewMouseTest, AClickInTheMarginSelectsTheLineWithItsBreak) {
    LoadNumbered(10);
    view.OnLButtonDown(Margin(4));
    ExpectSelection(CPoint(0, 4), CPoint(0, 5));
    // While the button is down the cursor stays on the clicked line, although the selection
    // already reaches the start of the next one.
    EXPECT_EQ(view.CursorPos(), CPoint(0, 4));
    EXPECT_TRUE(host.captured);
    // The timer that drives auto-scroll starts with the press. Should it be missing, at() throws
    // and the test fails.
    EXPECT_EQ(host.timers.at(CTextView::kDragTimerId), 100);
    EXPECT_TRUE(view.IsMouseSelecting());

    view.OnLButtonUp(Margin(4));
    ExpectSelection(CPoint(0, 4), CPoint(0, 5));
    // The release moves the cursor to the selection's end.
    EXPECT_EQ(view.CursorPos(), CPoint(0, 5));
    EXPECT_FALSE(host.captured);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_FALSE(host.captured);
}

TEST_F(TextViewMouseTest, AClickInTheMarginOfTheLastLineSelectsToTheEndOfText) {
    LoadNumbered(10);
    view.OnLButtonDown(Margin(9));
    view.OnLButtonUp(Margin(9));
    ExpectSelection(CPoint(0, 9), CPoint(6, 9));
}

TEST_F(TextViewMouseTest, DraggingInTheMarginSelectsWholeLinesBothWays) {
    LoadNumbered(10);
    view.OnLButtonDown(Margin(4));
    view.OnMouseMove(Margin(7));
    ExpectSelection(CPoint(0, 4), CPoint(0, 8));
    // As with a single click, the cursor keeps to the line under the pointer during the drag and
    // goes to (0, 8) on release.
    EXPECT_EQ(view.CursorPos(), CPoint(0, 7));
    view.OnLButtonUp(Margin(7));
    EXPECT_EQ(view.CursorPos(), CPoint(0, 8));

    view.OnLButtonDown(Margin(7));
    view.OnMouseMove(Margin(4));
    ExpectSelection(CPoint(0, 4), CPoint(0, 8));
    EXPECT_EQ(view.CursorPos(), CPoint(0, 4));
    view.OnLButtonUp(Margin(4));
    ExpectSelection(CPoint(0, 4), CPoint(0, 8));
    // Here the cursor is already on the selection's upper end, and the release leaves it there.
    EXPECT_EQ(view.CursorPos(), CPoint(0, 4));
}

TEST_F(TextViewMouseTest, LeavingTheMarginTurnsALineSelectionIntoCharacters) {
    LoadNumbered(10);
    view.OnLButtonDown(Margin(4));
    view.OnMouseMove(CellPoint(3, 6));
    EXPECT_EQ(host.pointer, PointerShape::IBeam);
    // Outside the margin the cursor follows characters again, while the start stays at the
    // beginning of the pressed line.
    EXPECT_EQ(view.CursorPos(), CPoint(3, 6));
    EXPECT_EQ(view.SelStart(), CPoint(0, 4));
}

TEST_F(TextViewMouseTest, ShiftClickInTheMarginKeepsTheAnchor) {
    LoadNumbered(10);
    view.PlaceCursor(CPoint(3, 2));
    view.PlaceAnchor(CPoint(3, 2));
    host.shift = true;
    view.OnLButtonDown(Margin(6));
    // The selection is made of whole lines while the stored anchor keeps its character, so the two
    // differ: the range starts at (0, 3), the anchor stays at (3, 2).
    ExpectSelection(CPoint(0, 3), CPoint(0, 6));
    EXPECT_EQ(view.AnchorPos(), CPoint(3, 2));
}

TEST_F(TextViewMouseTest, CtrlClickInTheMarginSelectsEverythingWithoutScrolling) {
    LoadNumbered(100);
    view.OnVScroll(SB_THUMBTRACK, 20);
    view.PlaceAnchor(CPoint(2, 30));
    host.ctrl = true;
    view.OnLButtonDown(Margin(3));
    ExpectSelection(CPoint(0, 0), CPoint(7, 99));
    EXPECT_EQ(view.CursorPos(), CPoint(7, 99));
    // The selection's ends are kept apart from the anchor, which selecting everything does not
    // touch.
    EXPECT_EQ(view.AnchorPos(), CPoint(2, 30));
    EXPECT_EQ(view.TopLine(), 20);
    // No mouse selection begins here, so there is nothing for a later move to extend.
    EXPECT_FALSE(host.captured);
    EXPECT_FALSE(host.captured);
}

// --- characters and words

TEST_F(TextViewMouseTest, AClickPlacesTheCaretAtTheNearerCellEdge) {
    Load({"abcdef"});
    // 3 pixels into an 8-pixel cell is nearer to its left edge, which gives index 2; the 5 pixels
    // used below are nearer to the right edge and give 3.
    view.OnLButtonDown(CPoint(20 + 2 * 8 + 3, 4));  // left half of c
    EXPECT_EQ(view.CursorPos(), CPoint(2, 0));
    view.OnLButtonUp(CPoint(20 + 2 * 8 + 3, 4));
    view.OnLButtonDown(CPoint(20 + 2 * 8 + 5, 4));  // right half of c
    EXPECT_EQ(view.CursorPos(), CPoint(3, 0));
    EXPECT_FALSE(view.HasSelection());
}

TEST_F(TextViewMouseTest, TheReleaseKeepsThePositionOfTheLastMove) {
    Load({"0123456789", "0123456789"});
    view.OnLButtonDown(CellPoint(2, 0));
    view.OnMouseMove(CellPoint(5, 1));
    // When selecting by characters the release point is ignored: the end stays at (5, 1), where
    // the last move put it. Word selection below does use the release point.
    view.OnLButtonUp(CellPoint(8, 1));
    EXPECT_EQ(view.SelStart(), CPoint(2, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(5, 1));
    EXPECT_EQ(view.CursorPos(), CPoint(5, 1));
}

TEST_F(TextViewMouseTest, ShiftClickExtendsFromTheAnchor) {
    Load({"0123456789"});
    view.OnLButtonDown(CellPoint(2, 0));
    view.OnLButtonUp(CellPoint(2, 0));
    host.shift = true;
    // The earlier click left the anchor at 2, and this press extends from there instead of
    // starting anew.
    view.OnLButtonDown(CellPoint(7, 0));
    EXPECT_EQ(view.SelStart(), CPoint(2, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(7, 0));
}

TEST_F(TextViewMouseTest, CtrlClickSelectsWordsAndDraggingExtendsByWords) {
    Load({"one two three four"});
    host.ctrl = true;
    view.OnLButtonDown(CellPoint(5, 0));  // inside "two"
    EXPECT_EQ(view.SelStart(), CPoint(4, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(7, 0));
    view.OnMouseMove(CellPoint(10, 0));  // inside "three"
    // The end jumps to the end of "three", index 13, although the pointer is at index 10.
    EXPECT_EQ(view.SelEnd(), CPoint(13, 0));
    EXPECT_EQ(view.CursorPos(), CPoint(13, 0));
    view.OnMouseMove(CellPoint(1, 0));  // back into "one"
    // Going back past the start turns the selection round, but the word first pressed stays wholly
    // selected: 0 to 7 covers "one two".
    EXPECT_EQ(view.SelStart(), CPoint(0, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(7, 0));
    // Releasing away from the last move still counts here: the range swings back to start at "two"
    // and runs to the end of "four".
    view.OnLButtonUp(CellPoint(15, 0));  // inside "four"
    EXPECT_EQ(view.SelStart(), CPoint(4, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(18, 0));
    EXPECT_EQ(view.CursorPos(), CPoint(18, 0));
}

TEST_F(TextViewMouseTest, DoubleClickSelectsTheWordUnderThePointer) {
    Load({"x alpha_beta2 y"});
    view.OnLButtonDown(CellPoint(6, 0));
    view.OnLButtonUp(CellPoint(6, 0));
    view.OnLButtonDblClk(CellPoint(6, 0));
    EXPECT_EQ(view.SelStart(), CPoint(2, 0));
    // The underscore and the digit belong to the word, so it runs from 2 to 13.
    EXPECT_EQ(view.SelEnd(), CPoint(13, 0));
    // The double click starts a selection by words that the next move goes on extending, here over
    // "y" to 15.
    EXPECT_TRUE(view.IsMouseSelecting());
    view.OnMouseMove(CellPoint(14, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(15, 0));
    view.OnLButtonUp(CellPoint(14, 0));
    EXPECT_EQ(view.SelStart(), CPoint(2, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(15, 0));
    EXPECT_FALSE(host.captured);
}

TEST_F(TextViewMouseTest, DoubleClickDuringAMouseSelectionIsIgnored) {
    Load({"alpha beta"});
    view.OnLButtonDown(CellPoint(1, 0));
    // The button is still down from the press, so the position of the double click must not move
    // the cursor.
    view.OnLButtonDblClk(CellPoint(7, 0));
    EXPECT_EQ(view.CursorPos(), CPoint(1, 0));
    // Still by characters, not by words.
    view.OnMouseMove(CellPoint(3, 0));
    // Selecting by words would have ended at 5, the end of "alpha".
    EXPECT_EQ(view.SelEnd(), CPoint(3, 0));
}

TEST_F(TextViewMouseTest, LosingTheFocusEndsAMouseSelection) {
    Load({"alpha beta"});
    view.OnLButtonDown(CellPoint(1, 0));
    view.OnKillFocus();
    // The capture and the timer both have to go, or ticks would keep scrolling with no selection
    // under way.
    EXPECT_FALSE(host.captured);
    EXPECT_FALSE(host.captured);
    EXPECT_TRUE(host.timers.empty());
}

// --- auto-scroll

TEST_F(TextViewMouseTest, AutoScrollStepsOneOrThreeLinesPerTick) {
    // The distance from the window's edge sets the speed. Above, -16 is still one row away and
    // gives one line, while -17 gives three. Below, the window ends at 480, so 480 to 495 give one
    // line and 496, a full row further, gives three.
    struct Case {
        const char* name;
        int pointerY;
        int step;
    } cases[] = {
        {"just above", -1, -1},
        {"one row above", -16, -1},
        {"more than a row above", -17, -3},
        {"at the bottom edge", 480, 1},
        {"less than a row below", 495, 1},
        {"a row below", 496, 3},
        {"inside", 200, 0},
    };
    for (const Case& c : cases) {
        LoadNumbered(200);
        view.OnVScroll(SB_THUMBTRACK, 50);
        view.OnLButtonDown(CellPoint(2, 60));
        // Drops the scroll made while setting up, so that exactly one from the tick is expected
        // below.
        host.ClearRecords();
        // A tick carries no position, so the view asks the host for the pointer's.
        host.cursor = CPoint(20 + 3 * 8, c.pointerY);
        view.OnTimer(CTextView::kDragTimerId);
        EXPECT_EQ(view.TopLine(), 50 + c.step) << c.name;
        if (c.step) {
            ASSERT_EQ(host.scrolls.size(), 1u) << c.name;
            EXPECT_EQ(host.scrolls[0].dy, -c.step * 16) << c.name;
            EXPECT_EQ(host.updates, 0) << c.name;
            EXPECT_EQ(host.vert.pos, 50 + c.step) << c.name;
            // The selection follows the pointer's text position.
            int line = c.pointerY / 16 + view.TopLine();
            EXPECT_EQ(view.CursorPos(), CPoint(3, line)) << c.name;
            EXPECT_EQ(view.SelEnd(), CPoint(3, line)) << c.name;
            EXPECT_EQ(view.SelStart(), CPoint(2, 60)) << c.name;
        } else {
            EXPECT_TRUE(host.scrolls.empty()) << c.name;
            // With the pointer inside the window a tick does nothing at all, not even move the
            // selection to the pointer.
            EXPECT_EQ(view.CursorPos(), CPoint(2, 60)) << c.name;
        }
        // Ends the selection so that the next case can start with a fresh press.
        view.OnLButtonUp(host.cursor);
    }
}

TEST_F(TextViewMouseTest, AutoScrollStopsAtTheEndsAndMovesColumnsSideways) {
    Load({std::string(100, 'x'), "y", "z"});
    view.OnLButtonDown(CellPoint(2, 0));
    // Above and to the left of the window at once, where neither direction has anything left to
    // scroll.
    host.cursor = CPoint(-5, -100);
    host.ClearRecords();
    view.OnTimer(CTextView::kDragTimerId);
    EXPECT_TRUE(host.scrolls.empty()) << "already at the top and the first column";

    host.cursor = CPoint(400, 10);
    view.OnTimer(CTextView::kDragTimerId);
    EXPECT_EQ(view.FirstColumn(), 1);
    ASSERT_EQ(host.scrolls.size(), 1u);
    EXPECT_EQ(host.scrolls[0].dx, -8);
    // The clip starts at 20, so the margin stays put while the text moves sideways.
    EXPECT_EQ(host.scrolls[0].clip, CRect(20, 0, 340, 480));
    // Half a cell is added before dividing: (400 + 4 - 20) / 8 is 48, and the first column, now 1,
    // makes it 49.
    EXPECT_EQ(view.CursorPos(), CPoint(49, 0));

    view.OnTimer(999);
    EXPECT_EQ(view.FirstColumn(), 1) << "other timers are not ours";
}

// --- pressing inside the selection

TEST_F(TextViewMouseTest, PressingInsideTheSelectionAndReleasingPlacesTheCaret) {
    Load({"0123456789"});
    Select(CPoint(2, 0), CPoint(8, 0));
    view.OnLButtonDown(CellPoint(4, 0));
    // A press inside the selection leaves it as it is and takes no capture; the next event decides
    // between a drag and a click.
    EXPECT_FALSE(host.captured);
    EXPECT_EQ(view.SelEnd(), CPoint(8, 0));
    view.OnLButtonUp(CellPoint(5, 0));
    EXPECT_EQ(view.CursorPos(), CPoint(5, 0));
    EXPECT_FALSE(view.HasSelection());
    // The anchor stays at 2 although nothing is selected, so an empty selection does not mean that
    // the anchor equals the cursor.
    EXPECT_EQ(view.AnchorPos(), CPoint(2, 0));
    EXPECT_TRUE(host.drags.empty());
}

TEST_F(TextViewMouseTest, PressingInsideTheSelectionAndMovingDragsItOut) {
    Load({"first line", "second line", "third"});
    Select(CPoint(6, 0), CPoint(6, 1));
    bool groupDuring = false;
    // Runs while the host's drag is in progress, the one moment when the undo group can be seen
    // open.
    host.duringDrag = [&] {
        groupDuring = buffer.IsInUndoGroup();
        // A change during the drag keeps the dragged range on the same text.
        int endLine, endChar;
        buffer.InsertString(nullptr, 0, 0, "\r\n", endLine, endChar);
    };
    host.dragEffect = DROPEFFECT_COPY;

    view.OnLButtonDown(CellPoint(8, 0));
    // The move has the same coordinates as the press: any move starts the drag, with no minimum
    // distance.
    view.OnMouseMove(CellPoint(8, 0));

    ASSERT_EQ(host.drags.size(), 1u);
    // Line breaks in the dragged text are a single LF, whatever the buffer inserts.
    EXPECT_EQ(host.drags[0].first, "line\nsecond");
    EXPECT_EQ(host.drags[0].second, DROPEFFECT_COPY);
    EXPECT_TRUE(groupDuring);
    EXPECT_FALSE(buffer.IsInUndoGroup());
    // The line inserted at the very top pushes the range down by one: (6, 0) to (6, 1) becomes (6,
    // 1) to (6, 2).
    EXPECT_EQ(view.DraggedRange().first, CPoint(6, 1));
    EXPECT_EQ(view.DraggedRange().second, CPoint(6, 2));
    // The finishing step ran exactly once and was given the effect the host returned.
    EXPECT_EQ(view.finishedDrags, std::vector<int>{DROPEFFECT_COPY});
}

TEST_F(TextViewMouseTest, ACancelledDragFinishesNothing) {
    Load({"abcdef"});
    Select(CPoint(1, 0), CPoint(4, 0));
    view.OnLButtonDown(CellPoint(2, 0));
    view.OnMouseMove(CellPoint(3, 0));
    // The first move used up the pending press, so this one must not start a second drag.
    view.OnMouseMove(CellPoint(3, 0));
    EXPECT_EQ(host.drags.size(), 1u) << "only the first move starts a drag";
    EXPECT_TRUE(view.finishedDrags.empty());
}

TEST_F(TextViewMouseTest, AnEmptySelectionGivesNoDragData) {
    Load({"abcdef"});
    EXPECT_FALSE(view.MakeDragData());
    // Selected backwards; the text and the dragged range still come out in document order.
    Select(CPoint(4, 0), CPoint(1, 0));
    EXPECT_EQ(view.MakeDragData(), std::optional<std::string>("bcd"));
    EXPECT_EQ(view.DraggedRange().first, CPoint(1, 0));
    EXPECT_EQ(view.DraggedRange().second, CPoint(4, 0));
}

// --- right button and pointer

TEST_F(TextViewMouseTest, ARightClickMovesTheCaretOnlyOutsideTheSelection) {
    Load({"0123456789"});
    Select(CPoint(2, 0), CPoint(6, 0));
    view.OnRButtonDown(CellPoint(4, 0));
    // Right-clicking inside leaves the selection alone, cursor included.
    EXPECT_EQ(view.SelStart(), CPoint(2, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(6, 0));
    view.OnRButtonDown(CellPoint(8, 0));
    EXPECT_EQ(view.CursorPos(), CPoint(8, 0));
    // Outside, the anchor moves along with the cursor, unlike after a left click inside the
    // selection.
    EXPECT_EQ(view.AnchorPos(), CPoint(8, 0));
    EXPECT_FALSE(view.HasSelection());
}

TEST_F(TextViewMouseTest, ThePointerShowsWhatAClickWouldDo) {
    Load({"0123456789"});
    Select(CPoint(2, 0), CPoint(6, 0));
    struct Case {
        CPoint p;
        PointerShape shape;
    } cases[] = {
        {Margin(0), PointerShape::Margin},
        {CellPoint(1, 0), PointerShape::IBeam},
        {CellPoint(2, 0), PointerShape::Arrow},
        {CellPoint(5, 0), PointerShape::Arrow},
        {CellPoint(6, 0), PointerShape::IBeam},
        {CellPoint(3, 5), PointerShape::Arrow},  // below the text counts as its last line
    };
    for (const Case& c : cases) {
        // Cleared so that a shape left by the case before cannot pass for this one.
        host.pointer.reset();
        view.OnSetCursor(c.p);
        EXPECT_EQ(host.pointer, c.shape) << c.p.x << "," << c.p.y;
    }
}

// --- copy and select all

TEST_F(TextViewMouseTest, CopyPutsTheSelectionWithLfBreaksOnTheClipboard) {
    Load({"alpha", "beta", "gamma"});
    bool enabled = true;
    // The result says that the view knows the command; whether it can run now comes back in the
    // flag, which goes from true to false here.
    EXPECT_TRUE(view.OnUpdateCommand(ID_EDIT_COPY, enabled));
    EXPECT_FALSE(enabled);
    view.OnCommand(ID_EDIT_COPY);
    // Copying with nothing selected must leave the clipboard without text.
    EXPECT_FALSE(host.clipboard);

    Select(CPoint(2, 2), CPoint(3, 0));
    EXPECT_TRUE(view.OnUpdateCommand(ID_EDIT_COPY, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(view.OnCommand(ID_EDIT_COPY));
    // Selected backwards from (2, 2) to (3, 0), but copied from the top down.
    EXPECT_EQ(host.clipboard, std::optional<std::string>("ha\nbeta\nga"));

    Select(CPoint(0, 1), CPoint(0, 2));
    view.PreTranslateKey(VK_INSERT, ACC_CTRL);
    EXPECT_EQ(host.clipboard, std::optional<std::string>("beta\n"));
}

TEST_F(TextViewMouseTest, SelectAllKeepsTheAnchorAndTheScrollPosition) {
    LoadNumbered(100);
    view.OnVScroll(SB_THUMBTRACK, 10);
    view.PlaceAnchor(CPoint(1, 12));
    bool enabled = false;
    EXPECT_TRUE(view.OnUpdateCommand(ID_EDIT_SELECT_ALL, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(view.OnCommand(ID_EDIT_SELECT_ALL));
    EXPECT_EQ(view.SelStart(), CPoint(0, 0));
    EXPECT_EQ(view.SelEnd(), CPoint(7, 99));
    // The anchor is neither end of the new selection, so a later extending move still starts from
    // (1, 12).
    EXPECT_EQ(view.AnchorPos(), CPoint(1, 12));
    EXPECT_EQ(view.TopLine(), 10);
}

// Writing stops at the document's first NUL; clipboard text holding one is not read at
// all, and the user is told why.
TEST_F(TextViewMouseTest, ClipboardPrimitivesStopAtOrRefuseANul) {
    EXPECT_FALSE(view.WriteClipboardText(""));
    // The explicit length is needed because a plain literal would end at its NUL. What comes
    // before the NUL is empty, so it is refused like the empty text above.
    EXPECT_FALSE(view.WriteClipboardText(std::string_view("\0abc", 4)));
    EXPECT_EQ(host.clipboardWrites, 0);
    EXPECT_TRUE(view.WriteClipboardText(std::string_view("ab\0c", 4)));
    EXPECT_EQ(host.clipboard, std::optional<std::string>("ab"));
    EXPECT_TRUE(view.ClipboardHasText());
    host.clipboard = std::string("xy\0z", 4);
    std::string text = "old";
    EXPECT_FALSE(view.ReadClipboardText(text));
    // A refused read still empties the caller's string, so the old contents do not survive.
    EXPECT_EQ(text, "");
    EXPECT_EQ(host.messages.size(), 1u);
    host.clipboard.reset();
    EXPECT_FALSE(view.ReadClipboardText(text));
}

}  // namespace
}  // namespace testing_host
