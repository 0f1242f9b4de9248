// Encoding detection, stepping over characters, cell widths, decoding for the screen and
// encoding of typed and pasted text.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr auto kUtf8 = TextEncoding::Utf8;
constexpr auto k1252 = TextEncoding::Windows1252;

// AsciiPrefix counts the bytes before the first one of 0x80 or above, so for text that is ASCII
// throughout it equals the length, 0 for empty text included.
TEST(IsAscii, FindsTheFirstHighByteAtAnyPlaceOfAnyLength) {
    // Lengths and places around the word and four-word steps.
    for (std::size_t length = 0; length < 80; ++length) {
        std::string text(length, 'a');
        ASSERT_TRUE(IsAscii(text)) << length;
        ASSERT_EQ(AsciiPrefix(text), length);
        for (std::size_t at = 0; at < length; ++at) {
            // 0x80 is the lowest byte that is not ASCII and 0x7F, put in its place after the
            // checks, the highest that is. In round `at` the bytes before it are therefore all
            // 0x7F, which must not stop the prefix early.
            text[at] = '\x80';
            ASSERT_FALSE(IsAscii(text)) << length << " at " << at;
            // A second high byte after the first must not be taken for it.
            if (at + 1 < length) text[length - 1] = '\xFF';
            ASSERT_EQ(AsciiPrefix(text), at) << length << " at " << at;
            text[length - 1] = 'a';
            text[at] = '\x7F';
        }
    }
}

TEST(DetectEncoding, ValidUtf8OrElseWindows1252) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding expected;
    };
    // The rejected sequences sit just past the edges of valid UTF-8: C1 BF would give U+007F, E0
    // 9F BF U+07FF and F0 8F BF BF U+FFFF, each of which has a shorter form; ED B0 80 would give
    // the surrogate U+DC00, and F4 90 80 80 U+110000. F4 8F BF BF, the last code point, is still
    // accepted. One bad sequence makes the whole text Windows-1252.
    const Case cases[] = {
        {"empty", "", kUtf8},
        {"ascii", "<p>plain</p>\r\n", kUtf8},
        {"bom", "\xEF\xBB\xBF<p>", kUtf8},
        {"two three four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", kUtf8},
        {"long ascii then utf8", std::string(40, 'x') + "\xC3\xA9", kUtf8},
        {"latin1 e acute", "caf\xE9", k1252},
        {"lone continuation", "a\x80", k1252},
        {"cut at the end", "a\xF0\x9F\x98", k1252},
        {"overlong two", "\xC1\xBF", k1252},
        {"overlong three", "\xE0\x9F\xBF", k1252},
        {"overlong four", "\xF0\x8F\xBF\xBF", k1252},
        {"surrogate", "\xED\xB0\x80", k1252},
        {"past U+10FFFF", "\xF4\x90\x80\x80", k1252},
        {"F5 lead", "\xF5\x80\x80\x80", k1252},
        {"FE FF", "\xFE\xFF", k1252},
        {"high byte after 40 ascii", std::string(40, 'x') + "\xFF", k1252},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectEncoding(c.bytes), c.expected) << c.name;
}

// Forward and backward stepping find the same boundaries, every byte in one character.
TEST(CharBoundary, StepsOverWholeCharactersBothWays) {
    struct Case {
        const char* name;
        std::string line;
        TextEncoding encoding;
        std::vector<int> boundaries;
    };
    // A byte that starts no complete sequence is a character of its own: E2 82 before an 'a' gives
    // boundaries 1 and 2, while the whole E2 82 AC after it gives one step from 3 to 6. That
    // literal is split because a hex escape takes every hex digit after it, so the 'a' would
    // become part of \x82.
    const Case cases[] = {
        {"utf8 mix", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", kUtf8, {0, 1, 3, 6, 10, 11}},
        {"invalid bytes alone", "\xFF\xC3(\x80", kUtf8, {0, 1, 2, 3, 4}},
        {"cut sequence then ascii",
         "\xE2\x82"
         "a\xE2\x82\xAC",
         kUtf8,
         {0, 1, 2, 3, 6}},
        {"lead before a valid char", "\xE2\xC3\xA9", kUtf8, {0, 1, 3}},
        {"windows-1252 every byte", "\xC3\xA9\x80", k1252, {0, 1, 2, 3}},
        {"empty", "", kUtf8, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> forward{0};
        // Ends only because NextCharBoundary moves on by at least one byte while `pos` is before
        // the end. An empty line skips both loops and leaves {0} in each list.
        for (int pos = 0; pos < int(c.line.size());) {
            pos = NextCharBoundary(c.line, pos, c.encoding);
            forward.push_back(pos);
        }
        EXPECT_EQ(forward, c.boundaries);
        std::vector<int> backward{int(c.line.size())};
        for (int pos = int(c.line.size()); pos > 0;) {
            pos = PrevCharBoundary(c.line, pos, c.encoding);
            // Inserting at the front keeps the list ascending, so it can be compared with the same
            // expected boundaries as the forward one.
            backward.insert(backward.begin(), pos);
        }
        EXPECT_EQ(backward, c.boundaries);
        // At either end of the line a step stays where it is instead of leaving the line.
        EXPECT_EQ(NextCharBoundary(c.line, int(c.line.size()), c.encoding), int(c.line.size()));
        EXPECT_EQ(PrevCharBoundary(c.line, 0, c.encoding), 0);
        // Any byte belongs to the character starting at the last boundary up to it.
        for (int pos = 0; pos <= int(c.line.size()); ++pos) {
            // upper_bound finds the first boundary after `pos`, and the one before it is the start
            // wanted: in "utf8 mix" position 4 finds 6 and steps back to 3. The leading 0 in each
            // list makes that step back valid, and the end of the line is its own start.
            int start = *(std::upper_bound(c.boundaries.begin(), c.boundaries.end(), pos) - 1);
            EXPECT_EQ(CharStartAt(c.line, pos, c.encoding), start) << pos;
        }
    }
}

TEST(DecodeText, GivesCodePointsWithReplacementsForInvalidBytes) {
    EXPECT_EQ(DecodeText("a\xC3\xA9\xF0\x9F\x98\x80\xFF", kUtf8), U"a\u00E9\U0001F600\uFFFD");
    // The web's windows-1252: 0x80..0x9F are mostly punctuation; unassigned ones are C1.
    EXPECT_EQ(DecodeText("\x80\x81\x93\x9F\xE9", k1252), U"\u20AC\u0081\u201C\u0178\u00E9");
    // The emoji becomes a surrogate pair, and the E9 after it, a lead byte with nothing following,
    // becomes one U+FFFD.
    EXPECT_EQ(DecodeTextUtf16("\xF0\x9F\x98\x80\xE9", kUtf8), u"\U0001F600\uFFFD");
    EXPECT_EQ(DecodeTextUtf16("\x80", k1252), u"\u20AC");
    int length = 0;
    // Decoding starts at byte 1, past the 'x', and `length` receives the bytes used, so the next
    // character would start at 1 + 3 = 4.
    EXPECT_EQ(DecodeChar("x\xE2\x9C\x93", 1, kUtf8, length), U'\u2713');
    EXPECT_EQ(length, 3);
}

TEST(CellWidth, WideAndFullwidthTakeTwoCells) {
    struct Case {
        char32_t ch;
        int cells;
    };
    // Many values stand in pairs on both sides of a change of width: 0x10FF and 0x1100, 0x115F and
    // 0x1160, 0x303E and 0x303F. The combining accent U+0301 still counts as one cell, not zero.
    for (const Case& c :
         {Case{U'a', 1},    Case{0xE9, 1},    Case{0x0301, 1},  Case{0x10FF, 1},  Case{0x1100, 2},
          Case{0x115F, 2},  Case{0x1160, 1},  Case{0x2713, 1},  Case{0x2705, 2},  Case{0x3000, 2},
          Case{0x303E, 2},  Case{0x303F, 1},  Case{0x4E2D, 2},  Case{0xAC00, 2},  Case{0xD7A3, 2},
          Case{0xFF21, 2},  Case{0xFF61, 1},  Case{0xFFE6, 2},  Case{0x1F600, 2}, Case{0x1F321, 1},
          Case{0x20000, 2}, Case{0x3FFFD, 2}, Case{0x10FFFF, 1}}) {
        // The cast prints the code point of a failing case as a hex number.
        EXPECT_EQ(CellWidth(c.ch), c.cells) << std::hex << std::uint32_t(c.ch);
    }
}

TEST(EncodeText, Utf8AsItIsAndCharacterReferencesWhereWindows1252HasNoByte) {
    struct Case {
        const char* name;
        std::u16string text;
        TextEncoding encoding;
        std::string bytes;
    };
    const Case cases[] = {
        {"utf8", u"a\u00E9\u2713\U0001F600", kUtf8, "a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80"},
        {"1252 bytes", u"a\u00E9\u20AC\u0081\u201C", k1252, "a\xE9\x80\x81\x93"},
        {"1252 references", u"\u2713 \U0001F600", k1252, "&#x2713; &#x1F600;"},
        {"lone surrogate utf8", std::u16string(1, char16_t(0xD800)) + u"x", kUtf8, "\xEF\xBF\xBDx"},
        {"lone surrogate 1252", std::u16string(1, char16_t(0xDC00)), k1252, "&#xFFFD;"},
        {"breaks untouched", u"a\r\nb\n", k1252, "a\r\nb\n"},
    };
    for (const Case& c : cases) {
        // The old content shows that EncodeText replaces `out` and does not append to it.
        std::string out = "old";
        EXPECT_EQ(EncodeText(c.text, c.encoding, out), EncodeStatus::Encoded) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
    }
}

// ASCII is narrowed eight units at a time: every other unit, a NUL included, must stop a
// run wherever it stands in one, with ASCII runs of every length around it.
TEST(EncodeText, OtherUnitsAmongAsciiRunsAreEncodedAtEveryPlace) {
    // Both arrays are read with the same index `k`, so their order must match. U+007F and U+0080
    // are the two sides of the ASCII limit; the emoji takes two units.
    const std::u16string other[] = {u"\u00e9", u"\u20ac", u"\U0001F600", u"\u0080", u"\u007f"};
    const std::string otherUtf8[] = {"\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc2\x80",
                                     "\x7f"};
    for (std::size_t length = 0; length < 20; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (std::size_t k = 0; k < std::size(other); ++k) {
                std::u16string text(length, u'a');
                std::string want(length, 'a');
                // With fewer than 20 letters none repeats, so a lost, doubled or swapped unit
                // changes the result.
                for (std::size_t i = 0; i < length; ++i) text[i] = want[i] = char('a' + i % 26);
                text.insert(at, other[k]);
                want.insert(at, otherUtf8[k]);
                std::string out;
                EXPECT_EQ(EncodeText(text, kUtf8, out), EncodeStatus::Encoded);
                EXPECT_EQ(out, want) << "length " << length << " at " << at << " unit " << k;
            }
            std::u16string withNul(length, u'b');
            // `at` runs up to `length`, so the NUL also comes first, last and, for length 0,
            // alone.
            withNul.insert(withNul.begin() + std::ptrdiff_t(at), u'\0');
            std::string out = "left";
            EXPECT_EQ(EncodeText(withNul, kUtf8, out), EncodeStatus::HasNul) << length << " " << at;
            EXPECT_TRUE(out.empty());
        }
    }
}

TEST(EncodeText, ANulIsRefusedWithNothingProduced) {
    std::string out = "old";
    // The explicit count of 4 is needed: without it the string would end at the NUL and hold only
    // "ab".
    EXPECT_EQ(EncodeText(std::u16string(u"ab\0c", 4), kUtf8, out), EncodeStatus::HasNul);
    EXPECT_EQ(out, "");
}

}  // namespace
