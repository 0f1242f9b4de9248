#include "editor/search/text_search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

class Lines : public SearchLines {
public:
    explicit Lines(std::vector<std::string> lines) : lines(std::move(lines)) {}
    int LineCount() const override { return int(lines.size()); }
    std::string_view Line(int line) const override { return lines[std::size_t(line)]; }

private:
    std::vector<std::string> lines;
};

TEST(FindInTextTest, WholeWordsAreTestedOnBothSides) {
    EXPECT_EQ(FindInText("xfoo foo", "foo", true), 5);
    EXPECT_EQ(FindInText("xfoo foo", "foo", false), 1);
    EXPECT_EQ(FindInText("aaa", "aa", true), -1);
    EXPECT_EQ(FindInText("x a_b y", "a_b", true), 2);
    EXPECT_EQ(FindInText("a_b", "a", true), -1);
    // Bytes of other characters are not word characters.
    EXPECT_EQ(FindInText("\xc3\xa9"
                         "foo",
                         "foo", true),
              2);
}

struct LocateCase {
    const char* name;
    std::vector<std::string> lines;
    std::string what;
    CPoint start;
    std::uint32_t flags;
    bool wrap;
    std::optional<CPoint> expected;
    CPoint rangeBegin{0, 0};
    CPoint rangeEnd{1 << 30, 1 << 30};  // the end of the text
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.name; }

class LocateTest : public testing::TestWithParam<LocateCase> {};

TEST_P(LocateTest, FindsTheExpectedMatch) {
    const LocateCase& c = GetParam();
    const Lines lines(c.lines);
    CPoint found(-7, -7);
    const bool ok =
        LocateTextInRange(lines, c.what, c.start, c.rangeBegin, c.rangeEnd, c.flags, c.wrap, found);
    if (!c.expected) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(found, CPoint(-7, -7)) << "found is left alone";
        return;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(found.x, c.expected->x);
    EXPECT_EQ(found.y, c.expected->y);
}

const std::vector<std::string> kAbLines = {"ab", "x", "ab ab ab"};

INSTANTIATE_TEST_SUITE_P(
    Search, LocateTest,
    testing::Values(
        LocateCase{"CaseFoldedWithoutMatchCase", {"FOO"}, "foo", {0, 0}, 0, false, CPoint(0, 0)},
        LocateCase{"CaseKeptWithMatchCase", {"FOO"}, "foo", {0, 0}, SF_MATCHCASE, false, {}},
        LocateCase{"DownFromTheEndWraps", {"foo", "bar"}, "foo", {3, 1}, 0, true, CPoint(0, 0)},
        LocateCase{"DownFromTheEndWithoutWrapFails", {"foo", "bar"}, "foo", {3, 1}, 0, false, {}},
        LocateCase{"OverlappingMatchFromOneFurther", {"aaa"}, "aa", {1, 0}, 0, false, CPoint(1, 0)},
        LocateCase{"NeverAcrossLines", {"fo", "o"}, "foo", {0, 0}, 0, true, {}},
        LocateCase{"EmptyTextFindsNothing", {"abc"}, "", {0, 0}, 0, true, {}},
        // A caret inside a word does not make its tail a whole word.
        LocateCase{"WholeWordLooksLeftOfTheStart",
                   {"xfoo foo"},
                   "foo",
                   {1, 0},
                   SF_WHOLEWORD,
                   false,
                   CPoint(5, 0)},
        // Upward goes up: the nearest match starting before the position, then the
        // rightmost one on each line above, then once around from the end.
        LocateCase{"UpFindsTheMatchLeftOfTheCaret",
                   kAbLines,
                   "ab",
                   {5, 2},
                   SF_UPWARD,
                   false,
                   CPoint(3, 2)},
        LocateCase{"UpStepsBackOnTheLine", kAbLines, "ab", {3, 2}, SF_UPWARD, false, CPoint(0, 2)},
        LocateCase{"UpSkipsALineWithout", kAbLines, "ab", {0, 2}, SF_UPWARD, false, CPoint(0, 0)},
        LocateCase{"UpTakesTheRightmostAbove",
                   {"ab ab", "x"},
                   "ab",
                   {0, 1},
                   SF_UPWARD,
                   false,
                   CPoint(3, 0)},
        LocateCase{"UpAtTheTopFailsWithoutWrap", kAbLines, "ab", {0, 0}, SF_UPWARD, false, {}},
        LocateCase{
            "UpAtTheTopWrapsToTheEnd", kAbLines, "ab", {0, 0}, SF_UPWARD, true, CPoint(6, 2)},
        // A range: a match must start before its end; with SF_WHOLLYINRANGE end there too.
        LocateCase{"RangeRejectsAMatchAtItsEnd",
                   {"xxxfooxfoo"},
                   "foo",
                   {0, 0},
                   0,
                   false,
                   {},
                   CPoint(0, 0),
                   CPoint(3, 0)},
        LocateCase{"RangeAcceptsAMatchRunningPastItsEnd",
                   {"xxxfooxfoo"},
                   "foo",
                   {0, 0},
                   0,
                   false,
                   CPoint(3, 0),
                   CPoint(0, 0),
                   CPoint(4, 0)},
        LocateCase{"WhollyInRangeRejectsIt",
                   {"xxxfooxfoo"},
                   "foo",
                   {0, 0},
                   SF_WHOLLYINRANGE,
                   false,
                   {},
                   CPoint(0, 0),
                   CPoint(4, 0)},
        LocateCase{"WhollyInRangeUpward",
                   {"foo foo"},
                   "foo",
                   {7, 0},
                   SF_WHOLLYINRANGE | SF_UPWARD,
                   false,
                   CPoint(0, 0),
                   CPoint(0, 0),
                   CPoint(6, 0)},
        LocateCase{"RangeStartsTheSearchAtItsBeginning",
                   {"foo foo"},
                   "foo",
                   {0, 0},
                   0,
                   false,
                   CPoint(4, 0),
                   CPoint(1, 0),
                   CPoint(7, 0)},
        LocateCase{"RangeWrapsWithinItself",
                   {"foo", "foo", "foo"},
                   "foo",
                   {1, 1},
                   0,
                   true,
                   CPoint(0, 1),
                   CPoint(0, 1),
                   CPoint(3, 1)},
        LocateCase{"EmptyRangeFindsNothing",
                   {"foo"},
                   "foo",
                   {0, 0},
                   0,
                   true,
                   {},
                   CPoint(1, 0),
                   CPoint(1, 0)}),
    [](const testing::TestParamInfo<LocateCase>& info) { return info.param.name; });

// The plain model: every acceptable occurrence tested one position at a time.
std::optional<std::size_t> ModelFind(const std::string& line, const std::string& what,
                                     std::size_t from, bool matchCase, bool wholeWord) {
    auto fold = [&](char c) { return matchCase ? c : char(std::toupper((unsigned char)c)); };
    auto word = [](char c) { return std::isalnum((unsigned char)c) || c == '_'; };
    for (std::size_t p = from; p + what.size() <= line.size(); ++p) {
        bool same = true;
        for (std::size_t i = 0; i < what.size() && same; ++i)
            same = fold(line[p + i]) == fold(what[i]);
        if (!same) continue;
        if (wholeWord && ((p > 0 && word(line[p - 1])) ||
                          (p + what.size() < line.size() && word(line[p + what.size()]))))
            continue;
        return p;
    }
    return std::nullopt;
}

TEST(TextMatcherTest, AgreesWithAPlainScanOnRandomLines) {
    std::mt19937 rng(20261215);
    const std::string alphabet = "aAbB_ <\xe9";
    auto randomText = [&](int maxLength) {
        std::string s(std::size_t(rng() % (maxLength + 1)), ' ');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string line = randomText(70);  // past the 16-byte blocks of the scan
        std::string what = randomText(3);
        if (what.empty()) what = "a";
        const bool matchCase = rng() % 2;
        const bool wholeWord = rng() % 2;
        const std::size_t from = rng() % (line.size() + 2);
        const TextMatcher matcher(
            what, (matchCase ? SF_MATCHCASE : 0u) | (wholeWord ? SF_WHOLEWORD : 0u));
        const std::size_t got = matcher.FindFirst(line, from);
        const auto want = ModelFind(line, what, from, matchCase, wholeWord);
        ASSERT_EQ(got, want.value_or(TextMatcher::npos))
            << "line '" << line << "' what '" << what << "' from " << from << " case " << matchCase
            << " word " << wholeWord;
        // The last match before a limit is the last of the forward matches before it.
        const std::size_t limit = rng() % (line.size() + 2);
        std::size_t last = TextMatcher::npos;
        for (auto p = ModelFind(line, what, 0, matchCase, wholeWord); p && *p < limit;
             p = ModelFind(line, what, *p + 1, matchCase, wholeWord))
            last = *p;
        ASSERT_EQ(matcher.FindLastBefore(line, limit), last)
            << "line '" << line << "' what '" << what << "' limit " << limit;
    }
}

// Without match case only ASCII letters have two cases. Each pair here differs in 0x20
// alone, as a letter's two cases do, yet is two different bytes: neither may stand for
// the other, wherever it sits in the text (in the bytes the scan filters on or not, in
// any of its steps) and whatever the letters around it.
TEST(TextMatcherTest, AnyCaseFoldsLettersAloneNotBytesThatDifferOnlyInTheCaseBit) {
    const std::vector<std::pair<char, char>> pairs = {
        {'@', '`'},  {'[', '{'},       {'\\', '|'},      {']', '}'},
        {'^', '~'},  {'_', '\x7f'},    {'0', '\x10'},    {'9', '\x19'},
        {' ', '\0'}, {'\xc9', '\xe9'}, {'\xc1', '\xe1'}, {'\x81', '\xa1'}};
    // Texts short and long (past one 16-byte step of the full compare), of letters in both
    // cases.
    for (const std::string& base :
         {std::string("q"), std::string("jQz"), std::string("qUIxotIcaLlyJazzY")}) {
        for (std::size_t i = 0; i < base.size(); ++i) {
            for (const auto& [one, other] : pairs) {
                for (const bool swapped : {false, true}) {
                    std::string what = base;
                    what[i] = swapped ? other : one;
                    // The text as it stands in the line, its letters in the other case.
                    std::string same = what;
                    for (char& c : same)
                        if (std::isalpha(static_cast<unsigned char>(c))) c ^= 0x20;
                    std::string near = same;
                    near[i] = swapped ? one : other;
                    const TextMatcher matcher(what, 0);
                    // Places in the scan's long steps, its 16-byte steps and its tail.
                    for (const std::size_t at : {0, 5, 40, 70, 130}) {
                        for (const std::size_t after : {3, 80}) {
                            std::string line(at, '.');
                            line += near;
                            line += std::string(after, '.');
                            EXPECT_EQ(matcher.FindFirst(line, 0), TextMatcher::npos)
                                << "what '" << what << "' line '" << line << "'";
                            line.replace(at, same.size(), same);
                            EXPECT_EQ(matcher.FindFirst(line, 0), at)
                                << "what '" << what << "' line '" << line << "'";
                        }
                    }
                }
            }
        }
    }
}

TEST(TextMatcherTest, AnyCaseAgreesWithAPlainScanAmongBytesThatDifferOnlyInTheCaseBit) {
    std::mt19937 rng(20270103);
    const std::string alphabet(
        "aAzZ@`[{_\x7f"
        "0\x10 \0\xc9\xe9",
        16);
    auto randomText = [&](std::size_t maxLength) {
        std::string s(rng() % (maxLength + 1), ' ');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string line = randomText(90);
        std::string what = randomText(round % 4 == 0 ? 20 : 3);
        if (what.empty()) what = "a";
        const bool wholeWord = rng() % 2;
        const TextMatcher matcher(what, wholeWord ? SF_WHOLEWORD : 0u);
        const std::size_t from = rng() % (line.size() + 2);
        ASSERT_EQ(matcher.FindFirst(line, from),
                  ModelFind(line, what, from, false, wholeWord).value_or(TextMatcher::npos))
            << "round " << round;
    }
}

TEST(TextMatcherTest, FindsMatchesAcrossA64KiBLine) {
    // A long line, with matches in both cases and near misses at and around each multiple of
    // 64 KiB, where a search that took the line in blocks would have its seams.
    constexpr std::size_t kBlock = 64 * 1024;
    const std::string what = "NeedLe";
    for (const std::size_t at :
         {kBlock - what.size() - 1, kBlock - what.size(), kBlock - 3, kBlock - 1, kBlock,
          kBlock + 1, 2 * kBlock - what.size() - 4, 2 * kBlock - 7, 3 * kBlock - 9}) {
        for (const std::uint32_t flags : {0u, std::uint32_t(SF_MATCHCASE)}) {
            std::string line(3 * kBlock + 100, 'x');
            // A near miss before the match, across the seam before it.
            line.replace(at - 4, 5, "needl");
            line.replace(at, what.size(), flags ? what : std::string("nEEDlE"));
            const TextMatcher matcher(what, flags);
            EXPECT_EQ(matcher.FindFirst(line, 0), at) << "at " << at << " flags " << flags;
            EXPECT_EQ(matcher.FindFirst(line, at + 1), TextMatcher::npos) << "at " << at;
            EXPECT_EQ(matcher.FindLastBefore(line, line.size()), at) << "at " << at;
        }
    }
}

// Lines kept one after another in one text, with mixed breaks between them, that give
// rows of at most `most` bytes. With `stale`, some lines are shorter than the bytes they
// stand for and still join rows, as a line cut short in place would if it were followed
// by its old bytes: the bytes between two lines are then not only a break.
class RowLines : public SearchLines {
public:
    RowLines(const std::vector<std::string>& lines, std::mt19937& rng, bool stale) {
        static const char* const kBreaks[] = {"\r\n", "\n", "\r"};
        for (const std::string& line : lines) {
            starts.push_back(text.size());
            std::size_t length = line.size();
            text += line;
            if (stale && length > 0 && rng() % 4 == 0) length -= rng() % (length + 1);
            lengths.push_back(length);
            text += kBreaks[rng() % 3];
        }
        most = 1 + rng() % 40;
    }
    int LineCount() const override { return int(starts.size()); }
    std::string_view Line(int line) const override {
        return std::string_view(text).substr(starts[std::size_t(line)], lengths[std::size_t(line)]);
    }
    int LinesInRow(int first, int last, std::string_view& bytes) const override {
        int n = 1;
        while (first + n <= last &&
               starts[std::size_t(first + n)] - starts[std::size_t(first)] < most)
            ++n;
        const std::size_t end =
            starts[std::size_t(first + n - 1)] + lengths[std::size_t(first + n - 1)];
        bytes = std::string_view(text).substr(starts[std::size_t(first)],
                                              end - starts[std::size_t(first)]);
        return n;
    }

private:
    std::string text;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> lengths;
    std::size_t most = 1;
};

TEST(RowSearchTest, ReplaceAllListsMatchesApartInRowsAsInLines) {
    std::mt19937 rng(5);
    const std::vector<std::string> text = {"x", "aaaa", "b aaa", "aAa", "", "aa"};
    const RowLines rows(text, rng, false);
    const Lines lines(text);
    const std::vector<CPoint> want = {{0, 1}, {2, 1}, {2, 2}, {0, 3}, {0, 5}};
    const TextMatcher matcher("aa", 0);
    EXPECT_EQ(FindAllInRange(lines, matcher, CPoint(0, 0), CPoint(2, 5)), want);
    EXPECT_EQ(FindAllInRange(rows, matcher, CPoint(0, 0), CPoint(2, 5)), want);
}

TEST(RowSearchTest, RowsOfLinesFindWhatLineByLineSearchFinds) {
    std::mt19937 rng(20270103);
    const std::string alphabet = "aAbB_ <";
    auto randomText = [&](int maxLength) {
        std::string s(std::size_t(rng() % (maxLength + 1)), ' ');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::string> text(1 + rng() % 12);
        for (std::string& line : text) line = randomText(9);
        const RowLines rows(text, rng, round % 2 == 1);
        // The same lines as they read, each on its own.
        std::vector<std::string> plain;
        for (int y = 0; y < rows.LineCount(); ++y) plain.emplace_back(rows.Line(y));
        const Lines lines(plain);
        std::string what = randomText(3);
        if (what.empty()) what = "a";
        const std::uint32_t flags = (rng() % 2 ? SF_MATCHCASE : 0u) |
                                    (rng() % 2 ? SF_WHOLEWORD : 0u) | (rng() % 2 ? SF_UPWARD : 0u) |
                                    (rng() % 2 ? SF_WHOLLYINRANGE : 0u);
        auto somewhere = [&] {
            const int y = int(rng() % plain.size());
            return CPoint(int(rng() % (plain[std::size_t(y)].size() + 1)), y);
        };
        CPoint start = somewhere();
        CPoint begin(0, 0);
        CPoint end(1 << 30, 1 << 30);
        if (rng() % 2) {
            begin = somewhere();
            end = somewhere();
            if (end.y < begin.y || (end.y == begin.y && end.x < begin.x)) std::swap(begin, end);
        }
        const bool wrap = rng() % 2;
        CPoint want(-1, -1);
        CPoint got(-1, -1);
        const bool wanted = LocateTextInRange(lines, what, start, begin, end, flags, wrap, want);
        ASSERT_EQ(LocateTextInRange(rows, what, start, begin, end, flags, wrap, got), wanted)
            << "round " << round;
        ASSERT_EQ(got, want) << "round " << round;
        // Replace All's list of every match in the range, the same both ways.
        const TextMatcher matcher(what, flags);
        ASSERT_EQ(FindAllInRange(rows, matcher, begin, end),
                  FindAllInRange(lines, matcher, begin, end))
            << "round " << round;
    }
}

}  // namespace
