// Line storage and the text model: load, lines, save; capacities; range extraction;
// the read-only refusal; line flags.
#include "editor/text_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Copies each line into its own string, so the result stays valid when the buffer is edited
// afterwards.
Lines LinesOf(const CTextBuffer& buffer) {
    Lines lines;
    for (int i = 0; i < buffer.LineCount(); ++i) lines.emplace_back(buffer.Line(i));
    return lines;
}

struct Notice {
    std::uint32_t flags;
    int line;
    bool hasAdjuster;
};

class NoticeLog : public CBufferView {
public:
    void OnBufferChanged(CBufferView*, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override {
        // Records whether an update came with the notice, not the pointer, so the log holds
        // nothing that belongs to the buffer.
        notices.push_back({flags, line, adjust != nullptr});
    }
    std::vector<Notice> notices;
};

// --- the text model

struct ModelCase {
    // Becomes the suffix of the generated test's name, so it has to be unique within the suite and
    // free of spaces and punctuation.
    const char* name;
    std::string input;
    Lines lines;
    std::string saved;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// messages instead of a dump of the struct's bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class TextModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(TextModelTest, LoadGivesLinesAndSaveGivesText) {
    const ModelCase& c = GetParam();
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, c.input);
    EXPECT_EQ(LinesOf(buffer), c.lines);
    EXPECT_EQ(buffer.GetWholeText(), c.saved);
    // The load is the base of the history, not a step in it.
    EXPECT_EQ(buffer.GetLineEnding(), LE_DOS);
    EXPECT_TRUE(buffer.UndoEntries().empty());
    EXPECT_FALSE(buffer.CanUndo());
    EXPECT_FALSE(buffer.IsTextModified());
}

// With LE_DOS, CR and CR LF break a line, while a lone LF stays in the line as a character. Saving
// writes CR LF between lines, so a lone CR comes back longer. "\r\r\n\r" reads as CR, CR LF, CR:
// three breaks, four empty lines, saved as three CR LF pairs. The NUL case passes its length of 6
// so that the string really holds the bytes after the NUL, which the load then drops.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextModelTest,
    ::testing::Values(ModelCase{"Empty", "", {""}, ""}, ModelCase{"NoBreak", "abc", {"abc"}, "abc"},
                      ModelCase{"CrLf", "abc\r\n", {"abc", ""}, "abc\r\n"},
                      ModelCase{"LoneCr", "a\rb", {"a", "b"}, "a\r\nb"},
                      ModelCase{"LoneLf", "a\nb\n", {"a\nb\n"}, "a\nb\n"},
                      ModelCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb"},
                      ModelCase{"LfCrLf", "a\n\r\nb", {"a\n", "b"}, "a\n\r\nb"},
                      ModelCase{"FinalBreak", "a\r\nb\r\n", {"a", "b", ""}, "a\r\nb\r\n"},
                      ModelCase{"FinalLoneCr", "a\r", {"a", ""}, "a\r\n"},
                      ModelCase{"OnlyBreaks", "\r\r\n\r", {"", "", "", ""}, "\r\n\r\n\r\n"},
                      ModelCase{"NulEndsText", std::string("ab\0c\rd", 6), {"ab"}, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextModel, RandomBytesComeBackWithLoneCrAsCrLf) {
    // The fixed seed gives the same inputs on each run, so a round number in a failure message is
    // enough to repeat it.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 300; ++round) {
        std::string input;
        int length = int(rng() % 400);
        for (int i = 0; i < length; ++i) {
            // Three of the six outcomes add break characters, which makes runs such as CR CR LF
            // and LF CR common in the input.
            switch (rng() % 6) {
                case 0:
                    input += '\r';
                    break;
                case 1:
                    input += '\n';
                    break;
                case 2:
                    input += "\r\n";
                    break;
                default:
                    // Yields 1 to 255 and leaves out 0, because a NUL would end the text early and
                    // the expected string does not model that.
                    input += char(1 + rng() % 255);
                    break;
            }
        }
        std::string expected;
        int breaks = 0;
        for (std::size_t i = 0; i < input.size(); ++i) {
            expected += input[i];
            if (input[i] != '\r') continue;
            ++breaks;
            // A CR gets an LF unless one follows; an LF that does follow is copied by the next
            // turn of the loop. So "a\r\nb\r" becomes "a\r\nb\r\n" with two breaks counted.
            if (i + 1 == input.size() || input[i + 1] != '\n') expected += '\n';
        }

        CTextBuffer buffer;
        buffer.InitEmpty(LE_DOS);
        buffer.LoadWholeText(nullptr, input);
        ASSERT_EQ(buffer.GetWholeText(), expected) << "round " << round;
        // Breaks separate lines, so there is one line more than there are CRs; a lone LF adds
        // none.
        ASSERT_EQ(buffer.LineCount(), breaks + 1) << "round " << round;
        for (int i = 0; i < buffer.LineCount(); ++i)
            ASSERT_EQ(buffer.Line(i).find('\r'), std::string_view::npos);
    }
}

// --- capacities

TEST(LineCapacity, NewLineRoundsUpToTheNextSixteen) {
    // The capacity is the next multiple of 16 strictly above the length: 15 gives 16, but 16
    // already gives 32, and 5000 gives 313 * 16 = 5008.
    for (auto [length, capacity] :
         {std::pair{0, 16}, {1, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}, {5000, 5008}}) {
        CTextBuffer buffer;
        buffer.InitEmpty(LE_DOS);
        // Line 1 is made new; line 0 is the initial empty line, appended to.
        buffer.LoadWholeText(nullptr, "\r\n" + std::string(std::size_t(length), 'x'));
        EXPECT_EQ(buffer.LineCapacity(1), capacity) << "length " << length;
    }
}

TEST(LineCapacity, AppendGrowsOnlyPastTheBlockAndDeletionNeverShrinks) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, std::string(15, 'x'));
    const char* block = buffer.LineText(0);
    int endLine = 0;
    int endChar = 0;

    buffer.InsertString(nullptr, 0, 15, "y", endLine, endChar);  // 16 = capacity: fits
    EXPECT_EQ(buffer.LineCapacity(0), 16);
    // The same address shows that the append used the free byte in place. A line made new with 16
    // characters would have a capacity of 32 instead.
    EXPECT_EQ(buffer.LineText(0), block);

    // The 17th character no longer fits in 16, so the block has to grow to the next multiple.
    buffer.InsertString(nullptr, 0, 16, "z", endLine, endChar);
    EXPECT_EQ(buffer.LineCapacity(0), 32);
    EXPECT_EQ(buffer.Line(0), std::string(15, 'x') + "yz");

    buffer.InsertString(nullptr, 0, 0, std::string(30, 'w'), endLine, endChar);  // 47 -> 48
    EXPECT_EQ(buffer.LineCapacity(0), 48);

    // Takes 45 of the 47 characters away; the two left would fit in 16, yet the capacity stays at
    // 48.
    buffer.DeleteRange(nullptr, 0, 0, 0, 45);
    EXPECT_EQ(buffer.LineLength(0), 2);
    EXPECT_EQ(buffer.LineCapacity(0), 48);
}

// Across the size where blocks stop coming from the chunks, and then as a long line
// grows (such blocks are resized where they lie), the text stays whole.
TEST(LineCapacity, ALineGrowingPastTheChunkedSizesKeepsItsText) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    std::string model(4000, 'a');
    // The repeating alphabet makes a lost or shifted stretch visible, which a run of one letter
    // would hide.
    for (std::size_t i = 0; i < model.size(); ++i) model[i] = char('a' + i % 26);
    buffer.LoadWholeText(nullptr, model);
    int endLine = 0;
    int endChar = 0;
    for (int step = 0; step < 300; ++step) {
        // Inserting near the middle means the second half has to move each time, so growth and
        // shifting are tested together. The offset of up to 6 stays well inside a text of at least
        // 4000 characters.
        int at = int(model.size()) / 2 + step % 7;
        // One to five copies of a digit: step 7 gives "777", since 7 % 5 + 1 = 3.
        std::string piece(std::size_t(step % 5 + 1), char('0' + step % 10));
        buffer.InsertString(nullptr, 0, at, piece, endLine, endChar);
        model.insert(std::size_t(at), piece);
        if (step % 40 == 39) {
            // Runs at steps 39, 79 and so on up to 279, seven times in all. The buffer must be
            // changed before the model, because the model's old size is the position of the
            // append.
            buffer.InsertString(nullptr, 0, int(model.size()), std::string(9000, 'z'), endLine,
                                endChar);
            model += std::string(9000, 'z');
        }
    }
    EXPECT_EQ(buffer.Line(0), model);
    EXPECT_EQ(buffer.LineCapacity(0) % 16, 0);
    EXPECT_GE(buffer.LineCapacity(0), int(model.size()));
}

TEST(LineCapacity, SplitLineGetsItsSegmentsBlockBeforeTheTailIsAppended) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, "0123456789abcdefghij");  // 20 characters, capacity 32
    int endLine = 0;
    int endChar = 0;
    buffer.InsertString(nullptr, 0, 5, "X\r\nY", endLine, endChar);
    EXPECT_EQ(LinesOf(buffer), (Lines{"01234X", "Y56789abcdefghij"}));
    EXPECT_EQ(buffer.LineCapacity(0), 32);  // cut, never shrunk
    EXPECT_EQ(buffer.LineCapacity(1), 16);  // made for "Y", the 15-byte tail just fits

    // Joining appends the rest of the last line to the first by the append rule.
    buffer.DeleteRange(nullptr, 0, 2, 1, 1);
    EXPECT_EQ(LinesOf(buffer), (Lines{"0156789abcdefghij"}));
    EXPECT_EQ(buffer.LineCapacity(0), 32);
}

// --- range extraction

TEST(RangeText, JoinsWithCrLfAndAddsNothingAfterTheEnd) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, "abcd\r\nefgh\r\nij");
    struct Case {
        int startLine, startChar, endLine, endChar;
        std::string expected;
    };
    // Positions are a line and an offset in it, and the end is exclusive. From 1,4 to 2,0 the
    // range covers no characters, just the break after "efgh", so the result is a bare CR LF.
    for (const Case& c : {Case{0, 1, 0, 1, ""}, Case{0, 1, 0, 3, "bc"}, Case{0, 2, 1, 0, "cd\r\n"},
                          Case{1, 4, 2, 0, "\r\n"}, Case{0, 0, 2, 2, "abcd\r\nefgh\r\nij"},
                          Case{0, 4, 2, 1, "\r\nefgh\r\ni"}}) {
        // The old content must be gone afterwards: RangeText replaces the string, also when the
        // range is empty.
        std::string out = "left over";
        buffer.RangeText(c.startLine, c.startChar, c.endLine, c.endChar, out);
        EXPECT_EQ(out, c.expected)
            << c.startLine << "," << c.startChar << " - " << c.endLine << "," << c.endChar;
    }
}

TEST(WholeText, OneEmptyLineSavesAsNothingButTwoEmptyLinesAsABreak) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    EXPECT_EQ(buffer.GetWholeText(), "");
    int endLine = 0;
    int endChar = 0;
    // The break makes two empty lines, and joining two lines takes one CR LF. A single empty line
    // has nothing to join, hence the empty text above.
    buffer.InsertString(nullptr, 0, 0, "\r\n", endLine, endChar);
    EXPECT_EQ(buffer.GetWholeText(), "\r\n");
}

// --- read-only refusal

TEST(ReadOnly, ChangesAreRefusedWithoutATrace) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, "ab\r\ncd");
    // Set before the insertion below, so the buffer counts as modified and the later check can see
    // that a refused Undo did not bring it back to the save point.
    buffer.SetSavePoint();
    CPoint caret;
    int endLine = 0;
    int endChar = 0;
    // Gives the history one entry. Without it Undo would have nothing to undo, and its false
    // result would prove nothing about read-only.
    buffer.InsertString(nullptr, 1, 2, "x", endLine, endChar);
    NoticeLog log;
    // Attached after the real edit, so any notice in the log would come from a refused call or
    // from SetReadOnly.
    buffer.AttachView(&log);
    buffer.SetReadOnly(true);

    EXPECT_FALSE(buffer.InsertString(nullptr, 0, 1, "zz\r\n", endLine, endChar));
    EXPECT_FALSE(buffer.DeleteRange(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(buffer.ApplyInsert(nullptr, 0, 1, "zz", endLine, endChar));
    EXPECT_FALSE(buffer.ApplyDelete(nullptr, 0, 0, 0, 1));
    // Undo and redo would move the history while the text stayed: refused as well.
    EXPECT_FALSE(buffer.Undo(caret));

    EXPECT_EQ(buffer.GetWholeText(), "ab\r\ncdx");
    EXPECT_TRUE(log.notices.empty());
    EXPECT_EQ(buffer.UndoEntries().size(), 1u);
    EXPECT_EQ(buffer.UndoPosition(), 1);
    EXPECT_TRUE(buffer.IsTextModified());

    // The undo has to happen while the buffer is writable, to leave an entry that Redo could
    // apply. The refused Redo then keeps both the text and position 0.
    buffer.SetReadOnly(false);
    ASSERT_TRUE(buffer.Undo(caret));
    buffer.SetReadOnly(true);
    EXPECT_FALSE(buffer.Redo(caret));
    EXPECT_EQ(buffer.GetWholeText(), "ab\r\ncd");
    EXPECT_EQ(buffer.UndoPosition(), 0);

    buffer.DetachView(&log);
    // Clearing and initialising again also lifts the read-only state, so a reused buffer does not
    // inherit it.
    buffer.ClearAll();
    buffer.InitEmpty(LE_DOS);
    EXPECT_FALSE(buffer.IsReadOnly());
}

// --- line flags

class LineFlagTest : public ::testing::Test {
protected:
    // Seven lines, each holding its own index as text. The log is attached after the load, so it
    // starts without the load's notices.
    void SetUp() override {
        buffer.InitEmpty(LE_DOS);
        buffer.LoadWholeText(nullptr, "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6");
        buffer.AttachView(&log);
    }
    // A line matches when it has at least one bit of the mask, so a mask of several bits collects
    // the lines of all of them.
    std::vector<int> LinesWith(std::uint32_t flag) const {
        std::vector<int> found;
        for (int i = 0; i < buffer.LineCount(); ++i)
            if (buffer.LineFlags(i) & flag) found.push_back(i);
        return found;
    }
    CTextBuffer buffer;
    NoticeLog log;
};

TEST_F(LineFlagTest, ExclusiveSetMovesTheBitAndAnnouncesBothLines) {
    buffer.ChangeLineFlag(2, LN_BOOKMARK(3), true, true);
    log.notices.clear();
    // The line that loses the bit is announced before the one that gains it, so the order 2, 5
    // below is part of what is tested.
    buffer.ChangeLineFlag(5, LN_BOOKMARK(3), true, true);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(3)), std::vector<int>{5});
    ASSERT_EQ(log.notices.size(), 2u);
    EXPECT_EQ(log.notices[0].line, 2);
    EXPECT_EQ(log.notices[1].line, 5);
    for (const Notice& n : log.notices) {
        EXPECT_EQ(n.flags, UF_SINGLELINE | UF_FLAGSONLY);
        EXPECT_FALSE(n.hasAdjuster);
    }

    // Toggling it off again (exclusive, as the bookmark commands do) is one notice.
    log.notices.clear();
    buffer.ChangeLineFlag(5, LN_BOOKMARK(3), false, true);
    EXPECT_TRUE(LinesWith(LN_BOOKMARK(3)).empty());
    ASSERT_EQ(log.notices.size(), 1u);
    EXPECT_EQ(log.notices[0].line, 5);
}

TEST_F(LineFlagTest, NonExclusiveSetLeavesOtherLinesAlone) {
    buffer.ChangeLineFlag(1, 0x10000, true, false);
    buffer.ChangeLineFlag(4, 0x10000, true, false);
    EXPECT_EQ(LinesWith(0x10000), (std::vector<int>{1, 4}));
    EXPECT_EQ(buffer.FindLineWithFlag(0x30000), 1);
    EXPECT_EQ(log.notices.size(), 2u);
}

TEST_F(LineFlagTest, NoChangeMeansNoNotice) {
    buffer.ChangeLineFlag(3, LN_BOOKMARK(1), true, true);
    log.notices.clear();
    buffer.ChangeLineFlag(3, LN_BOOKMARK(1), true, true);                    // already set
    buffer.ChangeLineFlag(3, LN_BOOKMARK(2), false, false);                  // already clear
    buffer.ChangeLineFlag(3, LN_BOOKMARK(1) | LN_BOOKMARK(2), true, false);  // two bits
    buffer.ChangeLineFlag(3, 0, true, false);                                // no bit
    buffer.ChangeLineFlag(-1, LN_BOOKMARK(7), false, false);                 // nowhere
    EXPECT_TRUE(log.notices.empty());
    EXPECT_EQ(buffer.LineFlags(3), LN_BOOKMARK(1));
}

TEST_F(LineFlagTest, LineMinusOneActsWhereTheBitIs) {
    buffer.ChangeLineFlag(4, LN_BOOKMARK(9), true, true);
    // With -1 the buffer looks up the line that has the bit and clears it there.
    buffer.ChangeLineFlag(-1, LN_BOOKMARK(9), false, true);
    EXPECT_TRUE(LinesWith(LN_BOOKMARK(9)).empty());
    // The first notice is from setting the bit, as the log was not cleared. The second names the
    // line that was found, 4, and not the -1 that was passed.
    ASSERT_EQ(log.notices.size(), 2u);
    EXPECT_EQ(log.notices[1].line, 4);
}

TEST_F(LineFlagTest, FindLineWithBitWantsExactlyOneBit) {
    buffer.ChangeLineFlag(2, LN_BOOKMARK(0), true, true);
    buffer.ChangeLineFlag(6, LN_BOOKMARK(5), true, true);
    EXPECT_EQ(buffer.FindLineWithBit(0), -1);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(0) | LN_BOOKMARK(5)), -1);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(5)), 6);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(4)), -1);
    EXPECT_EQ(buffer.FindLineWithFlag(LN_BOOKMARK(0) | LN_BOOKMARK(5)), 2);
}

TEST_F(LineFlagTest, FlagsStayWithTheLineThatKeepsItsIndex) {
    buffer.ChangeLineFlag(1, LN_BOOKMARK(1), true, true);
    buffer.ChangeLineFlag(2, LN_BOOKMARK(2), true, true);
    buffer.ChangeLineFlag(4, LN_BOOKMARK(4), true, true);
    int endLine = 0;
    int endChar = 0;
    // Splitting line 1 leaves its flags on line 1; the new lines start clear.
    buffer.InsertString(nullptr, 1, 0, "a\r\nb\r\n", endLine, endChar);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(1)), std::vector<int>{1});
    EXPECT_EQ(buffer.LineFlags(2), 0u);
    EXPECT_EQ(buffer.LineFlags(3), 0u);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(2)), std::vector<int>{4});
    // Joining lines 1..4 keeps line 1's flags and drops those of the removed lines.
    buffer.DeleteRange(nullptr, 1, 1, 4, 0);
    EXPECT_EQ(buffer.LineFlags(1), LN_BOOKMARK(1));
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(2)), -1);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(4)), std::vector<int>{3});
    // Undo brings the text back on new lines, not the dropped flags.
    CPoint caret;
    buffer.Undo(caret);
    EXPECT_EQ(buffer.FindLineWithBit(LN_BOOKMARK(2)), -1);
    EXPECT_EQ(LinesWith(LN_BOOKMARK(4)), std::vector<int>{6});
}

}  // namespace
