// The text as one run of characters, as a screen reader counts it.
#include "editor/view/char_offsets.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "editor/text/text_buffer.h"

namespace {

// Checks the conversion between a buffer position (line and byte) and an offset in UTF-16 units
// over the whole text, where each line break counts as one unit. Each test loads a buffer, has a
// CCharOffsets follow it, and compares its count and lookups in both directions with known values.
// Later edits go to the buffer alone, so correct answers show that the follower kept up. The last
// test uses a second, newly attached follower as its reference.
struct Change {
    // In the order of the hook's arguments, all counted in UTF-16 units rather than bytes.
    std::int64_t offset, inserted, removed;
    bool operator==(const Change&) const = default;
};

TEST(CharOffsetsTest, CountsCharactersInUtf16UnitsWithOneForEachBreak) {
    CTextBuffer buffer;
    // "ab", "éx", "😀z": 3 + 3 + 3 units (the emoji is two).
    buffer.LoadWholeText(nullptr, "ab\n\xC3\xA9x\r\n\xF0\x9F\x98\x80z");
    CCharOffsets offsets;
    offsets.Follow(&buffer);
    EXPECT_EQ(offsets.Count(), 9);
    const std::pair<CPoint, std::int64_t> table[] = {
        {CPoint(0, 0), 0}, {CPoint(2, 0), 2}, {CPoint(0, 1), 3}, {CPoint(2, 1), 4},
        {CPoint(3, 1), 5}, {CPoint(0, 2), 6}, {CPoint(4, 2), 8}, {CPoint(5, 2), 9},
    };
    for (const auto& [pt, offset] : table) {
        EXPECT_EQ(offsets.OffsetOf(pt), offset) << pt.x << "," << pt.y;
        EXPECT_EQ(offsets.PointAt(offset), pt) << offset;
    }
    EXPECT_EQ(offsets.PointAt(7), CPoint(0, 2)) << "inside the emoji: its start";
    EXPECT_EQ(offsets.PointAt(99), CPoint(5, 2)) << "past the end: the end";
}

TEST(CharOffsetsTest, FollowsEditsByLineAndTellsWhatChanged) {
    CTextBuffer buffer;
    buffer.LoadWholeText(nullptr, "ab\ncd\nef");
    CCharOffsets offsets;
    offsets.Follow(&buffer);
    std::vector<Change> told;
    offsets.SetChangeHook([&](std::int64_t o, std::int64_t i, std::int64_t r) {
        told.push_back({o, i, r});
    });
    EXPECT_EQ(offsets.Count(), 8);
    int endLine = 0, endChar = 0;
    buffer.InsertString(nullptr, 1, 1, "\xC3\xA9\xC3\xA9", endLine, endChar);  // "céé d"
    EXPECT_EQ(offsets.Count(), 10);
    EXPECT_EQ(offsets.OffsetOf(CPoint(0, 2)), 8);
    buffer.InsertString(nullptr, 0, 1, "X\nY", endLine, endChar);  // a line more
    EXPECT_EQ(offsets.Count(), 13);
    EXPECT_EQ(offsets.PointAt(3), CPoint(0, 1));
    buffer.DeleteRange(nullptr, 0, 1, 1, 1);  // back to one line there
    EXPECT_EQ(offsets.Count(), 10);
    buffer.DeleteRange(nullptr, 1, 1, 1, 5);  // the two é
    EXPECT_EQ(offsets.Count(), 8);
    // The first insertion starts at 3 units for "ab" and its break, plus 1 for "c", giving 4.
    // Deleting bytes 1 to 5 there later reports 2 units removed, not 4.
    const std::vector<Change> expected = {{4, 2, 0}, {1, 3, 0}, {1, 0, 3}, {4, 0, 2}};
    EXPECT_EQ(told, expected);

    // The larger part of a 1 MB line is plain: it is counted as its bytes.
    buffer.LoadWholeText(nullptr, std::string(1 << 20, 'a') + "\n\xC3\xA9");
    EXPECT_EQ(offsets.Count(), (1 << 20) + 2);
    EXPECT_EQ(offsets.PointAt((1 << 20) + 2), CPoint(2, 1));
}

TEST(CharOffsetsTest, AWindows1252TextIsOneUnitAByte) {
    CTextBuffer buffer;
    // E9 followed by "t" is not valid UTF-8, so the load falls back to a single-byte encoding.
    buffer.LoadWholeText(nullptr, "\xE9t\xE9\n\x80");
    ASSERT_EQ(buffer.Encoding(), TextEncoding::Windows1252);
    CCharOffsets offsets;
    offsets.Follow(&buffer);
    EXPECT_EQ(offsets.Count(), 5);
    EXPECT_EQ(offsets.PointAt(4), CPoint(0, 1));
    offsets.Follow(nullptr);
    EXPECT_EQ(offsets.Count(), 0);
}

// Kept by line through any edit, as a count made afresh would give it; blocks of lines
// split and empty as lines come and go.
TEST(CharOffsetsTest, EditsKeepTheSameCountsAsAFreshCount) {
    CTextBuffer buffer;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += i % 7 ? "line " + std::to_string(i) + "\n" : "\xC3\xA9\xF0\x9F\x98\x80\n";
    buffer.LoadWholeText(nullptr, text);
    CCharOffsets kept;
    kept.Follow(&buffer);
    ASSERT_GT(kept.Count(), 0);
    std::uint32_t seed = 12345;
    const auto next = [&](int n) {
        // A fixed seed and wrapping unsigned arithmetic make every run repeat the same edits.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    std::string many;
    for (int i = 0; i < 2500; ++i) many += "x\n";
    const std::string pieces[] = {"a", "\xC3\xA9", "\n", "b\nc", "\xF0\x9F\x98\x80\n\n", many};
    for (int step = 0; step < 300; ++step) {
        const int line = next(buffer.LineCount());
        int endLine = 0, endChar = 0;
        if (next(3) != 0 || buffer.LineCount() < 3) {
            // The 2500-line piece can be drawn only on every fiftieth step.
            const std::string& piece = pieces[std::size_t(next(step % 50 == 0 ? 6 : 5))];
            buffer.InsertString(nullptr, line, 0, piece, endLine, endChar);
        } else {
            // When last equals line the range is empty, so a deletion that changes nothing is
            // covered too.
            const int last = std::min(buffer.LineCount() - 1, line + next(3));
            buffer.DeleteRange(nullptr, line, 0, last, 0);
        }
        CCharOffsets fresh;
        fresh.Follow(&buffer);
        ASSERT_EQ(kept.Count(), fresh.Count()) << step;
        const int probe = next(buffer.LineCount());
        ASSERT_EQ(kept.OffsetOf(CPoint(0, probe)), fresh.OffsetOf(CPoint(0, probe))) << step;
        // The added 1 lets the end of the text be drawn; capping at INT_MAX - 1 keeps that
        // addition from overflowing.
        const std::int64_t at = next(int(std::min<std::int64_t>(fresh.Count(), INT_MAX - 1)) + 1);
        ASSERT_EQ(kept.PointAt(at), fresh.PointAt(at)) << step;
    }
}

}  // namespace
