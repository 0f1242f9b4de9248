// Change notices: hints, position adjusters, and the document listeners and views told.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"

namespace {

// --- position adjusters

struct AdjustCase {
    bool insertion;
    CPoint start, end, point, expected;
};

TEST(PositionUpdate, MovesPointsToWhereTheirTextNowStands) {
    const AdjustCase cases[] = {
        // Insertion of one character at (2, 0).
        {true, {2, 0}, {3, 0}, {1, 0}, {1, 0}},
        {true, {2, 0}, {3, 0}, {2, 0}, {2, 0}},  // exactly at the insertion: stays before it
        {true, {2, 0}, {3, 0}, {3, 0}, {4, 0}},
        {true, {2, 0}, {3, 0}, {0, 1}, {0, 1}},
        // Insertion of a break and a character at (1, 0): lines below move down.
        {true, {1, 0}, {1, 1}, {2, 0}, {2, 1}},
        {true, {1, 0}, {1, 1}, {0, 0}, {0, 0}},
        {true, {1, 0}, {1, 1}, {5, 3}, {5, 4}},
        {true, {4, 2}, {7, 5}, {6, 2}, {9, 5}},
        {true, {4, 2}, {7, 5}, {9, 1}, {9, 1}},
        // Deletion of (1, 0)..(1, 1).
        {false, {1, 0}, {1, 1}, {2, 1}, {2, 0}},
        {false, {1, 0}, {1, 1}, {1, 1}, {1, 0}},
        {false, {1, 0}, {1, 1}, {0, 1}, {1, 0}},  // inside the range: to its start
        {false, {1, 0}, {1, 1}, {3, 0}, {1, 0}},  // after the start on its line
        {false, {1, 0}, {1, 1}, {0, 0}, {0, 0}},
        {false, {1, 0}, {1, 1}, {4, 5}, {4, 4}},
        // Deletion of (2, 1)..(3, 3).
        {false, {2, 1}, {3, 3}, {1, 2}, {2, 1}},
        {false, {2, 1}, {3, 3}, {0, 3}, {2, 1}},
        {false, {2, 1}, {3, 3}, {5, 3}, {4, 1}},
        {false, {2, 1}, {3, 3}, {9, 1}, {2, 1}},
        {false, {2, 1}, {3, 3}, {1, 1}, {1, 1}},
        {false, {2, 1}, {3, 3}, {7, 0}, {7, 0}},
        {false, {2, 1}, {3, 3}, {7, 6}, {7, 4}},
        // Deletion within one line, (2, 4)..(5, 4).
        {false, {2, 4}, {5, 4}, {4, 4}, {2, 4}},
        {false, {2, 4}, {5, 4}, {6, 4}, {3, 4}},
    };
    for (const AdjustCase& c : cases) {
        // AdjustPoint changes its argument in place, so it gets a copy and the message below can
        // still show the point as it was.
        CPoint p = c.point;
        if (c.insertion)
            CInsertPositionUpdate(c.start, c.end).AdjustPoint(p);
        else
            CDeletePositionUpdate(c.start, c.end).AdjustPoint(p);
        EXPECT_EQ(p, c.expected) << (c.insertion ? "insert " : "delete ") << c.start.x << ","
                                 << c.start.y << ".." << c.end.x << "," << c.end.y << " point "
                                 << c.point.x << "," << c.point.y;
    }
}

// --- notices

// Keeps a few positions as a view does and records every notice, with what the
// buffer looked like at that moment.
class RecordingView : public CBufferView {
public:
    // The state at one notice. `points` is a copy taken after adjusting, and `lineCount` is read
    // from the buffer during the notice, so a later change cannot alter what was recorded.
    struct Call {
        CBufferView* source;
        bool hasAdjuster;
        std::uint32_t flags;
        int line;
        int lineCount;
        std::vector<CPoint> points;
    };

    // Only keeps the reference; attaching to the buffer is left to the test, so that it can choose
    // the order and the number of times.
    explicit RecordingView(CTextBuffer& buffer) : buffer(buffer) {}

    // The order matters: the points are adjusted first, so the record holds them in their new
    // places, and detaching comes last, while the buffer is still telling its views.
    void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override {
        // A notice without an adjuster leaves the points as they are.
        if (adjust)
            for (CPoint& p : points) adjust->AdjustPoint(p);
        calls.push_back({source, adjust != nullptr, flags, line, buffer.LineCount(), points});
        if (detachOnNotice) buffer.DetachView(this);
    }

    CTextBuffer& buffer;
    std::vector<CPoint> points;
    std::vector<Call> calls;
    bool detachOnNotice = false;
};

// One buffer with one recording view. The tests load a text, set the view's points by hand, make a
// change and then look at what the view was told.
class NoticeTest : public ::testing::Test {
protected:
    // The view is attached after the load, so the notices of loading are not recorded and a test
    // starts with no calls. Call it once per test: a second call would attach the view again, and
    // it would hear everything twice.
    void Load(std::string_view text) {
        buffer.InitEmpty(LE_DOS);
        buffer.LoadWholeText(nullptr, text);
        buffer.AttachView(&view);
    }
    // Expects exactly one notice since the calls were last cleared. The reference points into
    // `calls`, so it must not be used after a clear or a further notice.
    const RecordingView::Call& OnlyCall() {
        EXPECT_EQ(view.calls.size(), 1u);
        return view.calls.back();
    }
    CTextBuffer buffer;
    RecordingView view{buffer};
    // Filled by InsertString with the place where the inserted text ends; -1 is no valid place, so
    // a value left unset would show.
    int endLine = -1;
    int endChar = -1;
};

TEST_F(NoticeTest, ChangeWithinALineIsASingleLineNotice) {
    Load("abcd");
    view.points = {{2, 0}, {3, 0}};
    // The buffer takes the line before the character, while a CPoint holds the character first;
    // hence the swapped order in the checks of the end position.
    ASSERT_TRUE(buffer.InsertString(&view, 0, 2, "X", endLine, endChar));
    EXPECT_EQ(buffer.Line(0), "abXcd");
    EXPECT_EQ(CPoint(endChar, endLine), CPoint(3, 0));
    const auto& call = OnlyCall();
    EXPECT_EQ(call.source, &view);
    EXPECT_TRUE(call.hasAdjuster);
    // The whole flag word is compared, so an extra bit fails as surely as a missing one. The
    // deletion below must give the same word.
    EXPECT_EQ(call.flags, 0x0101u);
    EXPECT_EQ(call.line, 0);
    // The point exactly at the insertion stays at 2; the one after it moves from 3 to 4.
    EXPECT_EQ(call.points, (std::vector<CPoint>{{2, 0}, {4, 0}}));

    view.calls.clear();
    ASSERT_TRUE(buffer.DeleteRange(nullptr, 0, 1, 0, 3));
    EXPECT_EQ(buffer.Line(0), "acd");
    EXPECT_EQ(OnlyCall().flags, 0x0101u);
    EXPECT_EQ(OnlyCall().source, nullptr);
    // "bX" was removed from 1 to 3: the point at 2 lay inside and falls to 1, and the one at 4
    // becomes 4 - 3 + 1 = 2.
    EXPECT_EQ(view.points, (std::vector<CPoint>{{1, 0}, {2, 0}}));
}

TEST_F(NoticeTest, SplitAndJoinAreLineCountNotices) {
    Load("ab\r\nzz");
    view.points = {{2, 0}, {0, 1}};
    ASSERT_TRUE(buffer.InsertString(&view, 0, 1, "1\r\n2", endLine, endChar));
    EXPECT_EQ(buffer.GetWholeText(), "a1\r\n2b\r\nzz");
    EXPECT_EQ(CPoint(endChar, endLine), CPoint(1, 1));
    const auto& split = OnlyCall();
    EXPECT_EQ(split.flags, 0x0003u);
    EXPECT_EQ(split.line, 0);
    EXPECT_EQ(split.lineCount, 3);  // the lines are in their new state already
    EXPECT_EQ(view.points, (std::vector<CPoint>{{2, 1}, {0, 2}}));

    view.calls.clear();
    view.points = {{2, 1}, {0, 1}};
    ASSERT_TRUE(buffer.DeleteRange(&view, 0, 1, 1, 1));
    EXPECT_EQ(buffer.GetWholeText(), "ab\r\nzz");
    EXPECT_EQ(OnlyCall().flags, 0x0003u);
    EXPECT_EQ(OnlyCall().lineCount, 2);
    EXPECT_EQ(view.points, (std::vector<CPoint>{{2, 0}, {1, 0}}));
}

TEST_F(NoticeTest, EmptyTextChangesNothingButCounts) {
    Load("ab");
    // Marks the text as saved, so that the modified state checked below can only come from the
    // empty insert.
    buffer.SetSavePoint();
    ASSERT_TRUE(buffer.InsertString(&view, 0, 1, std::string_view(), endLine, endChar));
    EXPECT_EQ(CPoint(endChar, endLine), CPoint(1, 0));
    EXPECT_EQ(OnlyCall().flags, 0x0101u);
    EXPECT_EQ(buffer.Line(0), "ab");
    EXPECT_TRUE(buffer.IsTextModified());
    ASSERT_EQ(buffer.UndoEntries().size(), 1u);
    EXPECT_TRUE(buffer.UndoEntries()[0].text.empty());
}

TEST_F(NoticeTest, UndoRedoAndResetNotices) {
    Load("abc");
    ASSERT_TRUE(buffer.InsertString(&view, 0, 3, "\r\nd", endLine, endChar));
    view.calls.clear();
    view.points = {{1, 1}};
    CPoint caret;
    // Undoing the insert removes (3, 0)..(1, 1), so the caret lands at the start of that range and
    // the point at its end comes back there too. Redo puts the caret at the end of the text again.
    buffer.Undo(caret);
    EXPECT_EQ(caret, CPoint(3, 0));
    EXPECT_EQ(OnlyCall().flags, 0x0003u);
    // The insert named the view as its source; its undo names none.
    EXPECT_EQ(OnlyCall().source, nullptr);
    EXPECT_TRUE(OnlyCall().hasAdjuster);
    EXPECT_EQ(view.points, (std::vector<CPoint>{{3, 0}}));

    view.calls.clear();
    buffer.Redo(caret);
    EXPECT_EQ(caret, CPoint(1, 1));
    EXPECT_EQ(OnlyCall().flags, 0x0003u);

    view.calls.clear();
    // Clearing tells nobody; the InitEmpty that follows gives the one notice, which also shows
    // that the view stayed attached through both. With no adjuster and line -1, it offers no way
    // to carry old positions over.
    buffer.ClearAll();
    EXPECT_TRUE(view.calls.empty());
    buffer.InitEmpty(LE_DOS);
    const auto& reset = OnlyCall();
    EXPECT_EQ(reset.flags, 0x1000u);
    EXPECT_EQ(reset.line, -1);
    EXPECT_FALSE(reset.hasAdjuster);
    EXPECT_EQ(reset.source, nullptr);
    EXPECT_EQ(reset.lineCount, 1);
}

TEST_F(NoticeTest, ViewsHearInAttachOrderAndMayDetachThemselves) {
    Load("abc");
    RecordingView second(buffer);
    RecordingView third(buffer);
    buffer.AttachView(&second);
    buffer.AttachView(&third);
    // Two neighbours leave during the same round. Their removal must not make the buffer skip
    // whoever comes next, so all three still hear the first insert, and only the third hears the
    // second.
    view.detachOnNotice = true;
    second.detachOnNotice = true;

    buffer.InsertString(nullptr, 0, 0, "x", endLine, endChar);
    EXPECT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(third.calls.size(), 1u);

    buffer.InsertString(nullptr, 0, 0, "y", endLine, endChar);
    EXPECT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(third.calls.size(), 2u);
    buffer.DetachView(&third);
    buffer.DetachView(&third);  // absent: nothing happens
}

// Each attach adds an entry of its own and each detach takes away one: two notices for the first
// insert, one more for the second, none for the third.
TEST_F(NoticeTest, AViewAttachedTwiceHearsTwiceUntilDetachedTwice) {
    Load("abc");
    buffer.AttachView(&view);
    buffer.InsertString(nullptr, 0, 0, "x", endLine, endChar);
    EXPECT_EQ(view.calls.size(), 2u);
    buffer.DetachView(&view);
    buffer.InsertString(nullptr, 0, 0, "x", endLine, endChar);
    EXPECT_EQ(view.calls.size(), 3u);
    buffer.DetachView(&view);
    buffer.InsertString(nullptr, 0, 0, "x", endLine, endChar);
    EXPECT_EQ(view.calls.size(), 3u);
}

// Writes its name into a log shared with the others told, as a document listener or as a
// view, and may detach itself when told.
template <typename Base>
class Told : public Base {
public:
    Told(CTextBuffer& buffer, std::string name, std::vector<std::string>& log)
        : buffer(buffer), name(std::move(name)), log(log) {}
    void OnBufferChanged(CBufferView*, const CPositionUpdate*, std::uint32_t, int) override {
        log.push_back(name);
        // The kind of base decides at compile time which list to leave, so the call for the other
        // kind is never compiled for this one.
        if (!detachOnNotice) return;
        if constexpr (std::is_same_v<Base, CDocumentListener>)
            buffer.DetachListener(this);
        else
            buffer.DetachView(this);
    }
    CTextBuffer& buffer;
    std::string name;
    std::vector<std::string>& log;
    bool detachOnNotice = false;
};

// A view may ask the per-document state about a change in its own notice: every document
// listener is told before any view, each kind in the order it attached, however the two
// kinds were attached among each other.
TEST(NoticeOrderTest, DocumentListenersAreToldBeforeEveryView) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_UNIX);
    std::vector<std::string> log;
    Told<CBufferView> first(buffer, "view 1", log);
    Told<CDocumentListener> second(buffer, "listener 1", log);
    Told<CBufferView> third(buffer, "view 2", log);
    Told<CDocumentListener> fourth(buffer, "listener 2", log);
    buffer.AttachView(&first);
    buffer.AttachListener(&second);
    buffer.AttachView(&third);
    buffer.AttachListener(&fourth);
    // The first listener leaves during the first notice: it is still in that log, the second
    // listener is not skipped, and from the next notice on it is gone.
    second.detachOnNotice = true;

    int endLine, endChar;
    ASSERT_TRUE(buffer.InsertString(nullptr, 0, 0, "a\nb", endLine, endChar));
    EXPECT_EQ(log, (std::vector<std::string>{"listener 1", "listener 2", "view 1", "view 2"}));
    log.clear();
    buffer.ChangeLineFlag(1, LN_BOOKMARK(1), true, false);
    EXPECT_EQ(log, (std::vector<std::string>{"listener 2", "view 1", "view 2"}));
    log.clear();
    buffer.DetachListener(&fourth);
    buffer.DetachListener(&fourth);  // absent: nothing happens
    buffer.LoadWholeText(nullptr, "x\ny");
    // With both listeners gone, the load tells the views in two full rounds, not each view twice
    // in a row.
    EXPECT_EQ(log, (std::vector<std::string>{"view 1", "view 2", "view 1", "view 2"}));
    EXPECT_EQ(buffer.DocumentListeners().size(), 0u);
}

}  // namespace
