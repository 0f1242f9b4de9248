// The undo history: a long random run against a plain model (mixed line breaks
// included), the entry limit, the save point and the sealed load.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"

namespace {

// ---------------------------------------------------------------------------------
// The model: the lines with their breaks and flag words, and the history as a list of
// groups of changes, each keeping its text as lines and breaks (never as bytes).

// A text cut into lines: `breaks` has one entry fewer than `lines`.
struct Piece {
    // A fresh piece holds one empty line, so lines.back() is valid at once and the rule of one
    // break fewer than lines already holds.
    std::vector<std::string> lines{""};
    std::vector<LineBreak> breaks;
};

// Works on whole lines in plain vectors so that its results are easy to trust by reading. An edit
// first changes the text through Put or Take and then goes to Record; Undo and Redo replay the
// recorded changes through the same two methods. Groups are the unit of undoing, but positions,
// the save point and the entry limit are counted in single changes.
struct Model {
    struct Change {
        bool insertion;
        CPoint start, end;
        Piece text;
    };
    struct Group {
        std::vector<Change> changes;
        bool sealed = false;  // its last change closes it to merging
    };

    // The three vectors run in parallel with one entry per line, so whatever adds or removes lines
    // must do the same to all three. The last line has no break, hence the initial None.
    std::vector<std::string> lines{""};
    std::vector<LineBreak> breaks{LineBreak::None};
    std::vector<std::uint32_t> flags{0};
    LineBreak style = LineBreak::CrLf;
    std::vector<Group> groups;
    // Groups below this index can be undone, those from it on can be redone.
    std::size_t applied = 0;  // groups currently applied
    // Counted in changes, not groups, to compare directly with Position(). The value -1 means that
    // no position in the history gives the saved text.
    int savePoint = 0;
    bool modified = false;
    bool inGroup = false;
    // Decided by Open but used up by the first Record after it, so a group opened and closed
    // without a change leaves nothing in the history.
    bool startNew = false;
    // Not part of the modelled state: it lets the test prove that a run got as far as the entry
    // limit.
    int groupsDropped = 0;

    std::string Text() const {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + std::string(LineBreakBytes(breaks[i]));
        return text;
    }
    int Entries() const {
        int n = 0;
        for (const Group& g : groups) n += int(g.changes.size());
        return n;
    }
    // Counts changes in the applied groups only. With groups of 3, 1 and 2 changes and applied ==
    // 2 the position is 4, while Entries() is 6.
    int Position() const {
        int n = 0;
        for (std::size_t i = 0; i < applied; ++i) n += int(groups[i].changes.size());
        return n;
    }

    // An inserted text up to its NUL, every break (CR LF, LF or CR) in the style.
    Piece Split(const std::string& s) const {
        Piece piece;
        for (std::size_t i = 0; i < s.size() && s[i] != '\0'; ++i) {
            if (s[i] != '\r' && s[i] != '\n') {
                piece.lines.back() += s[i];
                continue;
            }
            // Steps over the LF of a CR LF pair so that the pair makes one break. "a\r\n\rb" gives
            // the lines "a", "" and "b" with two breaks, both in the current style.
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            piece.lines.emplace_back();
            piece.breaks.push_back(style);
        }
        return piece;
    }
    // Changes to the text; Put returns the end of the inserted text.
    CPoint Put(CPoint at, const Piece& piece) {
        // The reference is good only until lines.insert below, which may move the strings; that is
        // why the last line is looked up afresh afterwards. Example: putting "x", break, "y" at x
        // = 1 of "abc" leaves "ax" and "ybc" and returns x = 1 on the second line.
        std::string& line = lines[std::size_t(at.y)];
        std::string tail = line.substr(std::size_t(at.x));
        line.resize(std::size_t(at.x));
        line += piece.lines[0];
        const auto y = std::size_t(at.y);
        const LineBreak lastBreak = breaks[y];
        const std::size_t added = piece.breaks.size();
        if (added > 0) {
            breaks[y] = piece.breaks[0];
            lines.insert(lines.begin() + std::ptrdiff_t(y) + 1, piece.lines.begin() + 1,
                         piece.lines.end());
            breaks.insert(breaks.begin() + std::ptrdiff_t(y) + 1, piece.breaks.begin() + 1,
                          piece.breaks.end());
            // The break that ended the split line now ends the last inserted line, since the old
            // tail moves there. The flags do not move: the first line keeps its own and the added
            // lines start with 0.
            breaks.insert(breaks.begin() + std::ptrdiff_t(y + added), lastBreak);
            flags.insert(flags.begin() + std::ptrdiff_t(y) + 1, added, 0u);
        }
        std::string& last = lines[y + added];
        // Measured before the tail is appended, otherwise the end would lie behind the old text
        // instead of behind the inserted one.
        CPoint end(int(last.size()), int(y + added));
        last += tail;
        modified = true;
        return end;
    }
    // Removes the half-open range from `from` to `to` and returns it in a form that Put can insert
    // again. From "ab", "cd", "ef", taking x = 1 on the first line up to x = 1 on the third
    // returns "b", "cd", "e" with two breaks and leaves "af". Needs `from` not to be after `to`.
    Piece Take(CPoint from, CPoint to) {
        Piece piece;
        const auto fy = std::size_t(from.y);
        const auto ty = std::size_t(to.y);
        if (fy == ty) {
            piece.lines[0] = lines[fy].substr(std::size_t(from.x), std::size_t(to.x - from.x));
            lines[fy].erase(std::size_t(from.x), std::size_t(to.x - from.x));
        } else {
            piece.lines[0] = lines[fy].substr(std::size_t(from.x));
            for (std::size_t y = fy + 1; y < ty; ++y) piece.lines.push_back(lines[y]);
            piece.lines.push_back(lines[ty].substr(0, std::size_t(to.x)));
            piece.breaks.assign(breaks.begin() + std::ptrdiff_t(fy),
                                breaks.begin() + std::ptrdiff_t(ty));
            lines[fy] =
                lines[fy].substr(0, std::size_t(from.x)) + lines[ty].substr(std::size_t(to.x));
            // The joined line ends as the last line of the range did. This has to follow the copy
            // into piece.breaks, which still needs the old break of the first line. The first
            // line's flags stay, those of the erased lines are lost.
            breaks[fy] = breaks[ty];
            auto first = std::ptrdiff_t(fy) + 1;
            auto past = std::ptrdiff_t(ty) + 1;
            lines.erase(lines.begin() + first, lines.begin() + past);
            breaks.erase(breaks.begin() + first, breaks.begin() + past);
            flags.erase(flags.begin() + first, flags.begin() + past);
        }
        modified = true;
        return piece;
    }

    // History, as the editor uses it.
    void Open(bool merge) {
        inGroup = true;
        // Merging needs an applied, unsealed group just below the position. The test for applied
        // == 0 comes first because it guards the index applied - 1.
        startNew = applied == 0 || !merge || groups[applied - 1].sealed;
    }
    // The order matters: the redo tail goes first, so that changes about to be forgotten do not
    // count towards the limit and push out an old group needlessly.
    void Record(Change change) {
        if (applied < groups.size()) {
            // A save point beyond the current position lies in the tail being cut off and can't be
            // reached again. One exactly at the position survives.
            if (savePoint > Position()) savePoint = -1;
            groups.resize(applied);
        }
        if (Entries() >= CTextBuffer::kUndoLimit) {
            // Whole groups are dropped, since half a group could not be undone as one step. All
            // positions shift down by k: with k = 3 a save point of 5 becomes 2, while 2 lay
            // inside the dropped group and becomes -1. An already lost -1 stays -1, as k is at
            // least 1.
            int k = int(groups.front().changes.size());
            groups.erase(groups.begin());
            savePoint = savePoint >= k ? savePoint - k : -1;
            ++groupsDropped;
        }
        // The history can be empty here even in the middle of a group, when the open group itself
        // was the oldest and has just been dropped. The rest of it then begins a new group.
        if (startNew || groups.empty()) groups.emplace_back();
        startNew = false;
        groups.back().changes.push_back(std::move(change));
        groups.back().sealed = false;
        applied = groups.size();
    }
    CPoint InsertString(CPoint at, const std::string& s) {
        Piece piece = Split(s);
        CPoint end = Put(at, piece);
        // Outside an open group the edit makes a group of its own, and Open(false) keeps it from
        // joining the step before. An empty text is recorded too.
        bool own = !inGroup;
        if (own) Open(false);
        Record({true, at, end, std::move(piece)});
        if (own) inGroup = false;
        return end;
    }
    void DeleteRange(CPoint from, CPoint to) {
        Piece gone = Take(from, to);
        bool own = !inGroup;
        if (own) Open(false);
        Record({false, from, to, std::move(gone)});
        if (own) inGroup = false;
    }
    CPoint Undo() {
        CPoint caret;
        // Needs applied > 0. The index is lowered first, so it names the group being undone and
        // Position() below already gives the new position.
        const Group& g = groups[--applied];
        // Backwards, because the points of each change refer to the text as it stood after the
        // changes before it. The caret returned is therefore that of the group's first change.
        for (auto it = g.changes.rbegin(); it != g.changes.rend(); ++it) {
            if (it->insertion) {
                Take(it->start, it->end);
                caret = it->start;
            } else {
                Put(it->start, it->text);
                caret = it->end;
            }
        }
        // Put and Take have set modified to true; the comparison with the save point has the last
        // word, so it must come after the loop.
        modified = Position() != savePoint;
        return caret;
    }
    CPoint Redo() {
        CPoint caret;
        // Forwards, in the order of recording, so the caret comes from the group's last change.
        // Pieces are put back with the breaks they were recorded with, whatever the style is now.
        for (const Change& c : groups[applied++].changes) {
            if (c.insertion) {
                Put(c.start, c.text);
                caret = c.end;
            } else {
                Take(c.start, c.end);
                caret = c.start;
            }
        }
        modified = Position() != savePoint;
        return caret;
    }
    void SetSavePoint() {
        savePoint = Position();
        modified = false;
    }
    void Seal() {
        if (applied > 0) groups[applied - 1].sealed = true;
    }
    void ChangeFlag(int line, std::uint32_t flag, bool set, bool exclusive) {
        // Only a single bit is accepted: 0 and a mask such as 0x3 change nothing. Flag changes are
        // neither recorded in the history nor counted as a modification of the text.
        if (std::popcount(flag) != 1) return;
        auto holder = [&]() -> int {
            for (std::size_t i = 0; i < flags.size(); ++i)
                if (flags[i] & flag) return int(i);
            return -1;
        };
        // Line -1 stands for the first line that holds the flag. Setting through it has no effect,
        // as that line has the flag already; clearing removes it there.
        if (line == -1) {
            line = holder();
            if (line == -1) return;
            exclusive = false;
        }
        std::uint32_t now =
            set ? flags[std::size_t(line)] | flag : flags[std::size_t(line)] & ~flag;
        if (now == flags[std::size_t(line)]) return;
        if (exclusive && set && holder() != -1) flags[std::size_t(holder())] &= ~flag;
        flags[std::size_t(line)] = now;
    }
};

// A view holding one position. At every notice it moves the position with the
// adjuster and checks that, unless the change touched it, the same character (or the
// same line end) is still there; and that the hint matches the change of line count.
class TrackingView : public CBufferView {
public:
    explicit TrackingView(CTextBuffer& buffer) : buffer(buffer) {}

    void Place(CPoint p) {
        point = p;
        Remember();
    }

    void OnBufferChanged(CBufferView*, const CPositionUpdate* adjust, std::uint32_t flags,
                         int) override {
        // lineCount still has the count from before this change, as it is refreshed only at the
        // end or by Remember.
        if (flags == (UF_SINGLELINE | UF_HORZRANGE)) {
            EXPECT_EQ(buffer.LineCount(), lineCount);
        } else if (flags == (UF_HORZRANGE | UF_VERTRANGE)) {
            EXPECT_NE(buffer.LineCount(), lineCount);
        }
        if (adjust) {
            bool touched;
            if (auto* ins = dynamic_cast<const CInsertPositionUpdate*>(adjust)) {
                // An insertion exactly at the point may leave it on either side of the new text,
                // so the character there is not checked.
                touched = point == ins->start;
            } else {
                auto* del = dynamic_cast<const CDeletePositionUpdate*>(adjust);
                // The range is half-open: a point at del->end keeps its character and moves with
                // it, while a point from del->start up to there loses its own.
                touched = !PointBefore(point, del->start) && PointBefore(point, del->end);
            }
            // Saved first, because Remember overwrites character with what is found at the
            // adjusted point.
            int before = character;
            adjust->AdjustPoint(point);
            ASSERT_LT(point.y, buffer.LineCount());
            ASSERT_LE(point.x, buffer.LineLength(point.y));
            Remember();
            if (!touched) {
                EXPECT_EQ(character, before) << "at " << point.x << "," << point.y;
            }
        }
        lineCount = buffer.LineCount();
    }

private:
    void Remember() {
        // The cast keeps the byte 0xff, which the random texts contain, apart from the -1 that
        // marks a line end; a signed char would make the two equal.
        character = point.x < buffer.LineLength(point.y)
                        ? static_cast<unsigned char>(buffer.LineText(point.y)[point.x])
                        : -1;
        lineCount = buffer.LineCount();
    }

    CTextBuffer& buffer;
    CPoint point;
    int character = -1;
    int lineCount = 1;
};

// Drives the buffer and the model with the same random actions and compares them. Step performs
// one action on both, Check then compares the complete visible state, so a failure shows up at the
// step that caused it.
class RandomRun {
public:
    explicit RandomRun(unsigned seed) : rng(seed), view(buffer) {
        // Gives the same start as the model: one empty line and CR LF as the style.
        buffer.InitEmpty(LE_DOS);
        buffer.AttachView(&view);
    }

    // The draw from 0 to 99 weights the actions: 38 in 100 insert, 24 delete, 10 undo and 8 redo.
    // Undo, redo, saving and sealing are skipped while a group is open, which may last over many
    // steps.
    void Step() {
        const std::vector<std::string> lines = model.lines;
        view.Place(RandomPoint(lines));
        int action = Pick(100);
        if (action < 38) {
            CPoint at = RandomPoint(lines);
            std::string s = RandomText();
            int endLine = -1;
            int endChar = -1;
            ASSERT_TRUE(buffer.InsertString(nullptr, at.y, at.x, s, endLine, endChar));
            EXPECT_EQ(CPoint(endChar, endLine), model.InsertString(at, s));
        } else if (action < 62) {
            CPoint a = RandomPoint(lines);
            // Two times in three both ends lie in one line, so that the text does not shrink too
            // fast through long deletions. The ends may coincide, which makes an empty deletion.
            CPoint b = Pick(3) == 0 ? RandomPoint(lines) : CPoint(Pick(lines[a.y].size() + 1), a.y);
            if (PointBefore(b, a)) std::swap(a, b);
            ASSERT_TRUE(buffer.DeleteRange(nullptr, a.y, a.x, b.y, b.x));
            model.DeleteRange(a, b);
        } else if (action < 72) {
            // Asking the buffer is enough to protect model.Undo() from an empty history, since
            // Check has compared CanUndo with the model after the step before.
            if (!model.inGroup && buffer.CanUndo()) {
                CPoint caret;
                ASSERT_TRUE(buffer.Undo(caret));
                EXPECT_EQ(caret, model.Undo());
            }
        } else if (action < 80) {
            if (!model.inGroup && buffer.CanRedo()) {
                CPoint caret;
                ASSERT_TRUE(buffer.Redo(caret));
                EXPECT_EQ(caret, model.Redo());
            }
        } else if (action < 88) {
            if (model.inGroup) {
                buffer.CloseUndoGroup();
                model.inGroup = false;
            } else {
                bool merge = Pick(3) != 0;
                buffer.OpenUndoGroup(merge);
                model.Open(merge);
            }
        } else if (action < 96) {
            int line = Pick(5) == 0 ? -1 : Pick(lines.size());
            // 0x3 has two bits and must be ignored by both sides; the other choices are single
            // bits, 0x10000 or one of 1, 2 and 4.
            std::uint32_t flag = Pick(8) == 0 ? 0x3u : (Pick(4) == 0 ? 0x10000u : 1u << Pick(3));
            bool set = Pick(3) != 0;
            bool exclusive = Pick(2) != 0;
            buffer.ChangeLineFlag(line, flag, set, exclusive);
            model.ChangeFlag(line, flag, set, exclusive);
        } else if (action < 98) {
            if (!model.inGroup) {
                buffer.SetSavePoint();
                model.SetSavePoint();
            }
        } else if (action < 99) {
            if (!model.inGroup) {
                buffer.SealUndoGroup();
                model.Seal();
            }
        } else {
            // Documents mix breaks: the new ones are in another style than the old.
            static constexpr LineBreak kStyles[] = {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr};
            model.style = kStyles[Pick(3)];
            buffer.SetLineBreakStyle(model.style);
        }
    }

    void Check(int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Equal text does not prove equal lines: a CR break and an LF break around an empty line
        // read like one CR LF. Hence the line count and each break are compared too, the count
        // first because it bounds the indexes into the model.
        ASSERT_EQ(buffer.GetWholeText(), model.Text());
        ASSERT_EQ(std::size_t(buffer.LineCount()), model.flags.size());
        for (int i = 0; i < buffer.LineCount(); ++i) {
            ASSERT_EQ(buffer.LineBreakAt(i), model.breaks[std::size_t(i)]) << "line " << i;
            ASSERT_EQ(buffer.LineFlags(i), model.flags[std::size_t(i)]) << "line " << i;
            // A line as loaded holds its length exactly; a block of its own is in 16s.
            ASSERT_TRUE(buffer.LineCapacity(i) % 16 == 0 ||
                        buffer.LineCapacity(i) == buffer.LineLength(i));
            ASSERT_GE(buffer.LineCapacity(i), buffer.LineLength(i));
        }
        ASSERT_EQ(buffer.IsTextModified(), model.modified);
        ASSERT_EQ(buffer.CanUndo(), model.applied > 0);
        ASSERT_EQ(buffer.CanRedo(), model.applied < model.groups.size());
        ASSERT_EQ(buffer.UndoPosition(), model.Position());
        ASSERT_EQ(int(buffer.UndoEntries().size()), model.Entries());
        ASSERT_EQ(buffer.SavePoint(), model.savePoint);
    }

    Model model;

private:
    // Takes the engine's output directly: its sequence is fixed by the C++ standard, that of the
    // library distributions is not, so a seed repeats the same draws. n must not be 0.
    int Pick(std::size_t n) { return int(rng() % n); }
    CPoint RandomPoint(const std::vector<std::string>& lines) {
        int y = Pick(lines.size());
        // The + 1 lets x equal the length, so the end of a line is drawn as well.
        return {Pick(lines[std::size_t(y)].size() + 1), y};
    }
    std::string RandomText() {
        // The separate CR and LF pieces may fall next to each other and then count as one break.
        static const char* const pieces[] = {"a", "b", "xyz", "\r", "\n", "\r\n", "\xff", " "};
        std::string s;
        for (int n = Pick(7); n > 0; --n) s += pieces[Pick(8)];
        // The NUL is added as a counted string, since a literal starting with it would append
        // nothing. Both sides must drop it and "cut".
        if (Pick(40) == 0) s += std::string(1, '\0') + "cut";
        // A line of 20 to 59 characters, which a single block of 16 cannot hold.
        if (Pick(60) == 0) s = std::string(std::size_t(20 + Pick(40)), 'L');
        return s;
    }

    std::mt19937 rng;
    CTextBuffer buffer;
    // Declared after the buffer it refers to, so it is built later and destroyed earlier.
    TrackingView view;
};

TEST(UndoRandomRun, BufferFollowsThePlainModelAtEveryStep) {
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomRun run(seed);
        for (int step = 0; step < 4000; ++step) {
            run.Step();
            run.Check(step);
            // A failed ASSERT leaves only Step or Check, not this loop. Going on with two
            // differing states could index past the model's vectors.
            if (::testing::Test::HasFatalFailure()) return;
        }
        // The run is long enough to reach the entry limit.
        EXPECT_GT(run.model.groupsDropped, 0);
    }
}

// ---------------------------------------------------------------------------------
// Fixed cases: the limit, the save point, the sealed load.

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override { buffer.InitEmpty(LE_DOS); }
    // Appends at the end of the line. Outside an open group each call is a separate undo step,
    // even for an empty text.
    void Type(const std::string& s, int line = 0) {
        int endLine = 0;
        int endChar = 0;
        buffer.InsertString(nullptr, line, buffer.LineLength(line), s, endLine, endChar);
    }
    void TypeMerged(const std::string& s) {
        buffer.OpenUndoGroup(true);
        Type(s);
        buffer.CloseUndoGroup();
    }
    void UndoOnce() {
        ASSERT_TRUE(buffer.CanUndo());
        CPoint caret;
        buffer.Undo(caret);
    }
    void RedoOnce() {
        ASSERT_TRUE(buffer.CanRedo());
        CPoint caret;
        buffer.Redo(caret);
    }
    CTextBuffer buffer;
};

TEST_F(UndoTest, AFullHistoryDropsItsOldestGroup) {
    // One group of three entries, then single steps up to the limit.
    buffer.OpenUndoGroup(false);
    for (int i = 0; i < 3; ++i) Type("g");
    buffer.CloseUndoGroup();
    for (int i = 3; i < CTextBuffer::kUndoLimit; ++i) Type("x");
    ASSERT_EQ(buffer.UndoEntries().size(), std::size_t(CTextBuffer::kUndoLimit));

    // One entry over the limit costs the whole group of three: the count goes from the limit to
    // the limit - 3 + 1.
    Type("n");
    EXPECT_EQ(buffer.UndoEntries().size(), std::size_t(CTextBuffer::kUndoLimit - 2));
    EXPECT_EQ(buffer.UndoPosition(), CTextBuffer::kUndoLimit - 2);
    EXPECT_TRUE(buffer.UndoEntries()[0].flags & UE_GROUP_START);

    int undos = 0;
    while (buffer.CanUndo()) {
        UndoOnce();
        ++undos;
    }
    EXPECT_EQ(undos, CTextBuffer::kUndoLimit - 2);
    EXPECT_EQ(buffer.GetWholeText(), "ggg");  // the dropped group cannot be undone
}

TEST_F(UndoTest, AGroupBiggerThanTheLimitKeepsOnlyItsTail) {
    Type("before");
    buffer.OpenUndoGroup(false);
    for (int i = 0; i < 1100; ++i) Type("\r\n", i);
    buffer.CloseUndoGroup();
    // The full history dropped the first group, then the big group itself; the
    // rest of it started afresh.
    ASSERT_EQ(buffer.UndoEntries().size(), std::size_t(1100 + 1 - CTextBuffer::kUndoLimit - 1));
    EXPECT_TRUE(buffer.UndoEntries()[0].flags & UE_GROUP_START);
    UndoOnce();
    EXPECT_FALSE(buffer.CanUndo());
    // With a limit of N, break N pushes out "before" and break N + 1 the N breaks recorded so far.
    // Those N can't be undone any more and leave N + 1 lines.
    EXPECT_EQ(buffer.LineCount(), CTextBuffer::kUndoLimit + 1);
    EXPECT_EQ(buffer.Line(0), "before");
}

TEST_F(UndoTest, ALoadedTextIsTheBaseOfAnEmptyHistory) {
    Type("typed before");
    buffer.LoadWholeText(nullptr, "abc\r\ndef");
    EXPECT_FALSE(buffer.IsTextModified());
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_FALSE(buffer.CanRedo());
    CPoint caret(9, 9);
    EXPECT_FALSE(buffer.Undo(caret));  // nothing to undo: the text stays
    EXPECT_EQ(buffer.GetWholeText(), "abc\r\ndef");

    // Merging is asked for, but the history is empty after the load, so this starts a group and
    // only the next call joins it.
    TypeMerged("d");
    TypeMerged("e");  // one typed word is one step
    EXPECT_TRUE(buffer.IsTextModified());
    UndoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "abc\r\ndef");
    EXPECT_FALSE(buffer.IsTextModified());  // back at the loaded, saved state
    EXPECT_FALSE(buffer.Undo(caret));       // a second Undo never empties the document
    EXPECT_EQ(buffer.GetWholeText(), "abc\r\ndef");
    RedoOnce();
    EXPECT_TRUE(buffer.IsTextModified());
}

TEST_F(UndoTest, MergingJoinsTheGroupBelowThePositionUnlessSealed) {
    Type("a");
    TypeMerged("b");  // joins the step of "a"
    EXPECT_EQ(buffer.UndoEntries().size(), 2u);
    buffer.SealUndoGroup();
    TypeMerged("c");
    UndoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "ab");
    UndoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "");
    EXPECT_FALSE(buffer.CanUndo());
}

TEST_F(UndoTest, SavePointFollowsUndoAndRedo) {
    buffer.LoadWholeText(nullptr, "text");
    Type("1");
    Type("2");
    buffer.SetSavePoint();  // saved after two changes
    UndoOnce();
    EXPECT_TRUE(buffer.IsTextModified());
    UndoOnce();
    EXPECT_TRUE(buffer.IsTextModified());  // the loaded text is not what was saved last
    RedoOnce();
    EXPECT_TRUE(buffer.IsTextModified());
    RedoOnce();
    EXPECT_FALSE(buffer.IsTextModified());
}

TEST_F(UndoTest, ANewChangeAfterUndoForgetsARedoSavePoint) {
    buffer.LoadWholeText(nullptr, "text");
    Type("0");
    Type("1");
    buffer.SetSavePoint();
    UndoOnce();
    // The save point is 2 and the position 1, so the saved state goes away with the redo tail.
    Type("2");
    EXPECT_FALSE(buffer.CanRedo());
    EXPECT_EQ(buffer.SavePoint(), -1);
    // No way back to the saved text: modified at every position.
    UndoOnce();
    EXPECT_TRUE(buffer.IsTextModified());
    UndoOnce();
    EXPECT_TRUE(buffer.IsTextModified());
    RedoOnce();
    RedoOnce();
    EXPECT_TRUE(buffer.IsTextModified());
}

TEST_F(UndoTest, ASavePointBelowTheRedoTailSurvivesANewChange) {
    buffer.LoadWholeText(nullptr, "text");
    buffer.SetSavePoint();
    Type("1");
    Type("2");
    UndoOnce();
    Type("3");
    // Only the entry of "2" was cut off; the save point 0 lies below the position 1 and stays
    // reachable.
    EXPECT_EQ(buffer.SavePoint(), 0);
    UndoOnce();
    UndoOnce();
    EXPECT_FALSE(buffer.IsTextModified());
}

TEST_F(UndoTest, DroppingTheOldestGroupMovesOrLosesTheSavePoint) {
    for (int i = 0; i < 3; ++i) Type("x");
    buffer.SetSavePoint();
    for (int i = 3; i < CTextBuffer::kUndoLimit; ++i) Type("y");
    Type("z");
    // Dropping the one-entry group of the first "x" moves the save point from 3 to 2. That "x" is
    // now part of the base text, which is why position 2 still reads "xxx".
    EXPECT_EQ(buffer.SavePoint(), 2);
    while (buffer.UndoPosition() > 2) UndoOnce();
    EXPECT_FALSE(buffer.IsTextModified());
    EXPECT_EQ(buffer.GetWholeText(), "xxx");

    // Saved at position 0, whose state is what the dropped entry led away from.
    CTextBuffer other;
    other.InitEmpty(LE_DOS);
    other.SetSavePoint();
    int endLine = 0;
    int endChar = 0;
    // Runs limit + 1 times, so exactly one entry is dropped.
    for (int i = 0; i <= CTextBuffer::kUndoLimit; ++i)
        other.InsertString(nullptr, 0, 0, "q", endLine, endChar);
    EXPECT_EQ(other.SavePoint(), -1);
    CPoint caret;
    while (other.CanUndo()) {
        other.Undo(caret);
        EXPECT_TRUE(other.IsTextModified());
    }
}

TEST_F(UndoTest, EmptyEntriesUndoAndRedoWithoutChangingLines) {
    Type("ab");
    Type("");
    buffer.DeleteRange(nullptr, 0, 1, 0, 1);
    EXPECT_EQ(buffer.UndoEntries().size(), 3u);
    UndoOnce();
    // Takes back the empty deletion and the empty insertion; the entry of "ab" stays applied.
    UndoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "ab");
    RedoOnce();
    RedoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "ab");
    EXPECT_FALSE(buffer.CanRedo());
}

}  // namespace

namespace {

// A line ending in CR before an empty line ending in LF reads, as bytes, like one CR LF
// break; undoing the deletion of both must still bring back both lines.
TEST_F(UndoTest, ALoneCrBeforeAnEmptyLfLineComesBackAsTwoBreaks) {
    buffer.LoadWholeText(nullptr, "a\rx\nb");
    buffer.DeleteRange(nullptr, 1, 0, 1, 1);  // a CR, an empty line LF, b
    ASSERT_EQ(buffer.GetWholeText(), "a\r\nb");
    ASSERT_EQ(buffer.LineCount(), 3);

    // Removes both breaks at once, from the end of "a" to the start of "b".
    buffer.DeleteRange(nullptr, 0, 1, 2, 0);
    EXPECT_EQ(buffer.GetWholeText(), "ab");
    UndoOnce();
    EXPECT_EQ(buffer.LineCount(), 3);
    EXPECT_EQ(buffer.LineBreakAt(0), LineBreak::Cr);
    EXPECT_EQ(buffer.LineBreakAt(1), LineBreak::Lf);
    RedoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "ab");
    // The first undo brings back the two breaks, the second the deleted "x".
    UndoOnce();
    UndoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "a\rx\nb");
}

}  // namespace

namespace {

// A file read again after another program changed it is one undo step: Undo brings back
// the text as it was, line for line (a lone CR and the bookmarks too), and the history
// before it still undoes.
TEST_F(UndoTest, AReloadIsOneStepThatGivesBackTheTextLineForLine) {
    buffer.LoadWholeText(nullptr, "a\rx\nb");
    buffer.DeleteRange(nullptr, 1, 0, 1, 1);  // a CR, an empty line LF, b
    // Makes no undo step, so the undo count below covers only the reload and the typing.
    buffer.ChangeLineFlag(2, LN_BOOKMARK(3), true, true);
    buffer.SetSavePoint();
    Type("!", 2);
    ASSERT_TRUE(buffer.IsTextModified());

    buffer.ReloadWholeText(nullptr, "<p>theirs</p>\n<p>more</p>\n");
    buffer.SetSavePoint();
    EXPECT_EQ(buffer.GetWholeText(), "<p>theirs</p>\n<p>more</p>\n");
    // The final LF opens a third, empty line.
    EXPECT_EQ(buffer.LineCount(), 3);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(3)), -1);
    EXPECT_FALSE(buffer.IsTextModified());

    UndoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "a\r\nb!");
    EXPECT_EQ(buffer.LineCount(), 3);
    EXPECT_EQ(buffer.LineBreakAt(0), LineBreak::Cr);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(3)), 2);
    // The save point was set after the reload, so the text before it now counts as modified, and
    // redoing up to the reload makes it unmodified again.
    EXPECT_TRUE(buffer.IsTextModified());
    UndoOnce();  // the typing before the reload
    EXPECT_EQ(buffer.GetWholeText(), "a\r\nb");
    EXPECT_EQ(buffer.LineCount(), 3);

    RedoOnce();
    RedoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "<p>theirs</p>\n<p>more</p>\n");
    EXPECT_FALSE(buffer.IsTextModified());
    // Typing after it does not merge into it.
    Type("x", 2);
    UndoOnce();
    EXPECT_EQ(buffer.GetWholeText(), "<p>theirs</p>\n<p>more</p>\n");
}

}  // namespace
