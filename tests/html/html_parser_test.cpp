#include "html/html_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "editor/view/text_block.h"
#include "options/color_index.h"
#include "options/syntax_settings.h"
#include "options/tag_list.h"

namespace {

const SyntaxSettings& DefaultSettings() {
    static const SyntaxSettings settings = [] {
        // The names the golden files were made with: the old first-run list.
        SyntaxSettings s;
        SplitTagList(kDefaultTagList, s.tagNames);
        return s;
    }();
    return settings;
}

const char* SlotName(int slot) {
    switch (slot) {
        case CI_NORMALTEXT:
            return "text";
        case CI_TAG:
            return "tag";
        case CI_COMMENT:
            return "comment";
        case CI_STRING:
            return "string";
        case CI_TAGPARAMETER:
            return "param";
        case CI_NUMBER:
            return "number";
        case CI_PREPROCESSOR:
            return "at";
        default:
            return "?";
    }
}

std::string CookieName(std::uint32_t cookie) {
    std::string name;
    auto add = [&](std::uint32_t bit, const char* word) {
        if (!(cookie & bit)) return;
        if (!name.empty()) name += '+';
        name += word;
        cookie &= ~bit;
    };
    add(HC_COMMENT, "comment");
    add(HC_TAG, "tag");
    add(HC_STRING, "string");
    add(HC_IN_STYLE, "style");
    add(HC_IN_SCRIPT, "script");
    add(HC_START_TAG, "start");
    add(HC_INNER_COMMENT, "/*");
    add(HC_INNER_SQUOTE, "'");
    add(HC_INNER_DQUOTE, "\"");
    add(HC_INNER_TEMPLATE, "`");
    add(HC_CSS_BLOCK, "{");
    if (cookie) name += (name.empty() ? "" : "+") + std::to_string(cookie);
    return name.empty() ? "-" : name;
}

struct Drawn {
    std::vector<TextBlock> blocks;
    std::uint32_t cookie;
};

// A drawing call with exactly the room the view gives (3 blocks per character), so
// that a write past it shows under the address sanitizer.
Drawn Draw(std::uint32_t cookie, std::string_view line,
           const SyntaxSettings& settings = DefaultSettings()) {
    std::vector<TextBlock> blocks(line.empty() ? 1 : line.size() * 3);
    int count = -1;
    std::uint32_t end = ColorizeHtmlLine(cookie, line.data(), static_cast<int>(line.size()),
                                         blocks.data(), count, settings);
    EXPECT_GE(count, 0);
    EXPECT_LE(static_cast<std::size_t>(count), line.size() * 3);
    blocks.resize(static_cast<std::size_t>(count));
    return {blocks, end};
}

// "0:text 1:tag 2:text | -": the runs in order, then the cookie at the line's end.
std::string Format(const Drawn& drawn) {
    std::string text;
    for (const TextBlock& b : drawn.blocks)
        text += std::to_string(b.startChar) + ":" + SlotName(b.colorIndex) + " ";
    return text + "| " + CookieName(drawn.cookie);
}

// Lines as the buffer splits them: CR ends a line, CR LF is one break, a lone LF is an
// ordinary character. A text always has one line more than it has breaks.
std::vector<std::string> SplitLikeBuffer(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string ReplaceNewlines(std::string_view text, std::string_view lineEnd) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += lineEnd;
        else
            out += c;
    }
    return out;
}

// The cookie rules stepped one character at a time without blocks, as written, to
// check the cookie-only pass that skips ahead.
std::uint32_t SteppedEndCookie(std::uint32_t state, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (state & HC_STRING) {
            if (c == '"') state &= ~HC_STRING;
        } else if (state & HC_COMMENT) {
            if (i >= 2 && c == '>' && s[i - 1] == '-' && s[i - 2] == '-') state &= ~HC_COMMENT;
        } else if (c == '"') {
            state |= HC_STRING;
        } else if (i >= 3 && c == '-' && s.substr(i - 3, 3) == "<!-") {
            state = (state & ~HC_TAG) | HC_COMMENT;
        }
    }
    return state & kHtmlStateMask;
}

// HTML-ish text made of the pieces that move the parser, including line breaks of every
// kind, bytes above 0x7F and tag names known and unknown.
std::string RandomHtmlish(std::mt19937& rng, std::size_t size) {
    static const char* const kPieces[] = {
        "<",    ">",    "{",     "}",     "<!--", "-->",  "--",    "-",    "!",   "<!",
        "\"",   "\"",   " ",     " ",     "=",    "b",    "td",    "font", "xyz", "table",
        "a",    "1",    "_",     "/",     "\t",   "\xE9", "\r",    "\r\n", "\n",  "<b>",
        "</b>", "<td ", "<!-->", " x=\"", "\">",  "{b}",  "<xyz ", "TD",   "Br",  ">-->",
    };
    constexpr std::size_t kCount = sizeof kPieces / sizeof kPieces[0];
    std::uniform_int_distribution<std::size_t> pick(0, kCount - 1);
    std::string text;
    while (text.size() < size) text += kPieces[pick(rng)];
    return text;
}

// ---------------------------------------------------------------------------------

class HtmlParserGoldenTest : public testing::TestWithParam<const char*> {};

// Each fixture is parsed whole, from cookie 0, and every line's runs and end cookie are
// compared with NAME.runs. The fixture is stored with LF and checked with CR LF and with
// lone CR breaks, which the buffer splits alike.
TEST_P(HtmlParserGoldenTest, RunsMatchExpectedFileWithCrLfAndCr) {
    std::string base = std::string(TAGVANE_TEST_DATA) + "/parser/" + GetParam();
    std::string source = ReadFile(base + ".html");
    std::vector<std::string> expected;
    std::istringstream runs(ReadFile(base + ".runs"));
    for (std::string line; std::getline(runs, line);) expected.push_back(line);
    ASSERT_FALSE(source.empty());

    for (const char* lineEnd : {"\r\n", "\r"}) {
        SCOPED_TRACE(lineEnd[1] ? "CR LF" : "CR");
        std::vector<std::string> lines = SplitLikeBuffer(ReplaceNewlines(source, lineEnd));
        ASSERT_EQ(lines.size(), expected.size());
        std::uint32_t cookie = 0;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            Drawn drawn = Draw(cookie, lines[n]);
            EXPECT_EQ(Format(drawn), expected[n]) << "line " << n + 1 << ": " << lines[n];
            cookie = drawn.cookie;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HtmlParserGoldenTest,
                         testing::Values("basic", "comments", "strings"));

struct EdgeCase {
    const char* line;
    std::uint32_t cookie;
    const char* runs;          // Format() of the drawing call
    std::uint32_t cookieOnly;  // result without blocks
};

TEST(HtmlParserTest, EdgeCases) {
    const EdgeCase cases[] = {
        {"plain text", 0, "0:text | -", 0},
        // A known tag name, its parameters, and back to normal text at the bracket.
        {"<font size=3>", 0, "0:text 1:tag 5:param 12:text | -", 0},
        // After an unknown word the lookup span runs on to the bracket, so center is
        // not looked up alone.
        {"<td align=center>", 0, "0:text 1:tag 3:param 16:text | -", 0},
        {"<td b>", 0, "0:text 1:tag 3:param 4:tag 5:text 5:text | -", 0},
        {"<xyz b>", 0, "0:text 6:text | -", 0},
        {"<xyz a=1>", 0, "0:text 8:text | -", 0},
        // Names are matched without regard to case; a longer word is another name.
        {"<B>", 0, "0:text 1:tag 2:text 2:text | -", 0},
        {"<b>", 0, "0:text 1:tag 2:text 2:text | -", 0},
        {"<bR>", 0, "0:text 1:tag 3:text 3:text | -", 0},
        {"<bx>", 0, "0:text 3:text | -", 0},
        {"</b>", 0, "0:text 2:tag 3:text 3:text | -", 0},
        // A lone LF and a byte above 0x7F are ordinary characters that end a word.
        {"<b\n>", 0, "0:text 1:tag 2:param 3:text | -", 0},
        {"<b\xE9>", 0, "0:text 1:tag 2:param 3:text | -", 0},
        // Braces are brackets too; a stray closing bracket outside a tag opens no run.
        {"{b}", 0, "0:text 1:tag 2:text 2:text | -", 0},
        {"{td x", 0, "0:text 1:tag 3:param | tag", 0},
        {"a > b } c", 0, "0:text | -", 0},
        // A tag name at the line's end is coloured and the tag goes on to the next line,
        // which starts in the parameter colour. The cookie-only pass keeps no tag state.
        {"<table", 0, "0:text 1:tag | tag", 0},
        {" border=1>", HC_TAG, "0:param 9:text | -", HC_TAG},
        // Quoted values, and quotes that run across lines.
        {"<b x=\"1\">y", 0, "0:text 1:tag 2:param 5:string 8:param 8:text | -", 0},
        {"<a href=\"x", 0, "0:text 1:tag 2:param 8:string | tag+string", HC_STRING},
        {"y\" b>", HC_TAG | HC_STRING, "0:string 2:param 3:tag 4:text 4:text | -", HC_TAG},
        {"a \"b", 0, "0:text 2:string | string", HC_STRING},
        {"c\" d", HC_STRING, "0:string 2:text | -", 0},
        {"x\"", HC_STRING, "0:string 2:text | -", 0},
        {"\"\"\"", 0, "0:text 0:string 2:text 2:string | string", HC_STRING},
        {"\"\"", 0, "0:text 0:string 2:text | -", 0},
        // Comments: the opening's hyphens may close it; a comment drops the tag state;
        // "-->" counts only when whole on one line.
        {"<!-- a -->b", 0, "0:text 0:comment 10:text | -", 0},
        {"<!-->", 0, "0:text 0:comment 5:text | -", 0},
        {"<b <!--x-->y", 0, "0:text 1:tag 2:param 3:comment 11:text | -", 0},
        {"<!--x", HC_TAG, "0:param 0:comment | comment", HC_COMMENT},
        {"a --", HC_COMMENT, "0:comment | comment", HC_COMMENT},
        {">b", HC_COMMENT, "0:comment | comment", HC_COMMENT},
        {"--> \"q", HC_COMMENT, "0:comment 3:text 4:string | string", HC_STRING},
        {"<!-- \"", 0, "0:text 0:comment | comment", HC_COMMENT},
        // Bits the parser never sets are dropped on the way out.
        {"x", 0xF004, "0:text | -", 0},
        {"x", 0xF006, "0:param | tag", HC_TAG},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line '" << c.line << "' from " << CookieName(c.cookie));
        EXPECT_EQ(Format(Draw(c.cookie, c.line)), c.runs);
        int untouched = 12345;
        EXPECT_EQ(ColorizeHtmlLine(c.cookie, c.line, static_cast<int>(std::strlen(c.line)), nullptr,
                                   untouched, DefaultSettings()),
                  c.cookieOnly);
        EXPECT_EQ(untouched, 12345);
    }
}

TEST(HtmlParserTest, EmptyLineReturnsStateUnchangedAndAppendsNothing) {
    for (std::uint32_t cookie :
         {0u, 1u, 2u, 3u, 4u, 8u, 9u, 0xAu, 0xBu, 0xFu, 0xF4u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(cookie);
        TextBlock blocks[1] = {{-7, -7}};
        int count = 99;
        EXPECT_EQ(ColorizeHtmlLine(cookie, "", 0, blocks, count, DefaultSettings()),
                  cookie & kHtmlStateMask);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(blocks[0].startChar, -7);
        EXPECT_EQ(HtmlLineEndCookie(cookie, "", 0), cookie & kHtmlStateMask);
    }
}

// The tag list is read at every call, so the user's list takes effect at once; names
// that are not words (possible in a user's list) match the whole lookup span.
TEST(HtmlParserTest, TagListIsTheUsersAtEveryCall) {
    SyntaxSettings settings;
    settings.tagNames = {"XYZ", "SPAN"};
    EXPECT_EQ(Format(Draw(0, "<xyz>", settings)), "0:text 1:tag 4:text 4:text | -");
    EXPECT_EQ(Format(Draw(0, "<b>", settings)), "0:text 2:text | -");
    settings.tagNames.insert("B");
    EXPECT_EQ(Format(Draw(0, "<b>", settings)), "0:text 1:tag 2:text 2:text | -");

    settings.tagNames = {"FOO BAR", "LONG=1 AND MORE WORDS"};
    EXPECT_EQ(Format(Draw(0, "<foo bar>", settings)), "0:text 1:tag 8:text 8:text | -");
    EXPECT_EQ(Format(Draw(0, "<long=1 and more words x>", settings)),
              "0:text 1:tag 22:param 24:text | -");
    EXPECT_EQ(Format(Draw(0, "<long=1 and more words", settings)), "0:text 1:tag | tag");
    EXPECT_EQ(Format(Draw(0, "<long=1 and more wordsx>", settings)), "0:text 23:text | -");

    // A name recognised only once a later run has opened is not coloured: runs never
    // go back before the last one.
    settings.tagNames = {"B X=\"1\""};
    EXPECT_EQ(Format(Draw(0, "<b x=\"1\">", settings)),
              "0:text 5:string 8:param 8:text 8:text | -");
    EXPECT_EQ(Format(Draw(0, "<b x=\"1\"", settings)), "0:text 5:string 8:param | tag");

    settings.tagNames.clear();
    EXPECT_EQ(Format(Draw(0, "<b c>", settings)), "0:text 4:text | -");
}

// The cookie-only pass skips ahead instead of stepping; it must land on the same cookie
// as stepping, and on the same comment and string state as the drawing pass (which
// alone tracks tags).
TEST(HtmlParserTest, CookieOnlyPassAgreesWithSteppingAndWithDrawing) {
    std::vector<std::string> lines;
    for (const char* name : {"basic", "comments", "strings"}) {
        std::string source = ReadFile(std::string(TAGVANE_TEST_DATA) + "/parser/" + name + ".html");
        for (std::string& line : SplitLikeBuffer(ReplaceNewlines(source, "\r\n")))
            lines.push_back(std::move(line));
    }
    std::mt19937 rng(20240611);
    for (std::string& line : SplitLikeBuffer(RandomHtmlish(rng, 500000)))
        lines.push_back(std::move(line));

    constexpr std::uint32_t kTracked = HC_COMMENT | HC_STRING;
    std::uniform_int_distribution<std::uint32_t> anyCookie(0, 15);
    std::uint32_t cookie = 0;
    int checked = 0;
    for (const std::string& line : lines) {
        // Now and then a cookie the chain would not give, bit 2 included.
        std::uint32_t in = (checked % 7 == 3) ? anyCookie(rng) : cookie;
        const char* text = line.c_str();
        int length = static_cast<int>(line.size());
        std::uint32_t fast = HtmlLineEndCookie(in, text, length);
        Drawn drawn = Draw(in, line);
        int count = 0;
        ASSERT_EQ(fast, SteppedEndCookie(in, line)) << "line '" << line << "' from " << in;
        ASSERT_EQ(fast & kTracked, drawn.cookie & kTracked) << "line '" << line << "' from " << in;
        ASSERT_EQ(ColorizeHtmlLine(in, text, length, nullptr, count, DefaultSettings()), fast);
        cookie = drawn.cookie;
        ++checked;
    }
    EXPECT_GT(checked, 10000);
}

// Random lines, including tag names that are not words, must keep the runs in order,
// inside the line, in the five slots and within the room of 3 per character.
TEST(HtmlParserTest, RunsStayOrderedAndWithinTheirRoom) {
    SyntaxSettings settings;
    SyntaxSettings::ResetTags(settings.tagNames);
    settings.tagNames.insert({"XYZ B", "XYZ X=\"", "XYZ  X=\"\"", "\"", "B -->", "XYZ"});
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> anyCookie(0, 15);
    const std::vector<int> slots = {CI_NORMALTEXT, CI_TAG, CI_COMMENT, CI_STRING, CI_TAGPARAMETER};
    int lines = 0;
    for (const std::string& line : SplitLikeBuffer(RandomHtmlish(rng, 300000))) {
        Drawn drawn = Draw(anyCookie(rng), line, settings);
        int previous = 0;
        for (const TextBlock& b : drawn.blocks) {
            ASSERT_GE(b.startChar, previous) << line;
            ASSERT_LE(b.startChar, static_cast<int>(line.size())) << line;
            ASSERT_NE(std::find(slots.begin(), slots.end(), b.colorIndex), slots.end());
            previous = b.startChar;
        }
        if (!line.empty()) {
            ASSERT_FALSE(drawn.blocks.empty()) << line;
        }
        ++lines;
    }
    EXPECT_GT(lines, 5000);
}

}  // namespace

namespace {

// The colour each character gets, read as the view reads runs: normal text up to the
// first run, then each run up to the next one's start.
std::vector<int> ColoursOf(const std::vector<TextBlock>& blocks, std::size_t length) {
    std::vector<int> colours(length, CI_NORMALTEXT);
    for (std::size_t r = 0; r < blocks.size(); ++r) {
        std::size_t from = std::size_t(std::clamp(blocks[r].startChar, 0, int(length)));
        std::size_t to = r + 1 < blocks.size()
                             ? std::size_t(std::clamp(blocks[r + 1].startChar, 0, int(length)))
                             : length;
        for (std::size_t i = from; i < to; ++i) colours[i] = blocks[r].colorIndex;
    }
    return colours;
}

// A window onto a line must colour what it shows exactly as the whole line's parse does,
// and end with the same cookie, wherever the window lies: inside tags, strings, comments,
// half an opening "<!-", or a word that a later character would make a known name.
TEST(HtmlParserTest, SpanColoursItsCharactersAndEndsLikeTheWholeLine) {
    SyntaxSettings settings;
    SyntaxSettings::ResetTags(settings.tagNames);
    settings.tagNames.insert({"XYZ B", "XYZ X=\"", "B -->", "XYZ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::uint32_t> anyCookie(0, 15);
    int checked = 0;
    for (const std::string& line : SplitLikeBuffer(RandomHtmlish(rng, 400000) +
                                                   "\r<abcdefghijklmnopqrstuvwxyz x>\r<!-- -->")) {
        std::uint32_t cookie = anyCookie(rng);
        Drawn whole = Draw(cookie, line, settings);
        std::vector<int> expected = ColoursOf(whole.blocks, line.size());
        int length = int(line.size());
        std::uniform_int_distribution<int> at(0, length);
        for (int trial = 0; trial < 4; ++trial) {
            int begin = at(rng);
            int end = std::min(length, begin + std::uniform_int_distribution<int>(0, 12)(rng));
            std::vector<TextBlock> blocks(line.empty() ? 1 : line.size() * 3);
            int count = -1;
            std::uint32_t result = ColorizeHtmlSpan(cookie, line.data(), length, blocks.data(),
                                                    count, settings, begin, end);
            ASSERT_EQ(result, whole.cookie) << "'" << line << "' from " << cookie;
            ASSERT_GE(count, 0);
            blocks.resize(std::size_t(count));
            for (std::size_t r = 1; r < blocks.size(); ++r)
                ASSERT_LE(blocks[r - 1].startChar, blocks[r].startChar) << line;
            std::vector<int> got = ColoursOf(blocks, line.size());
            for (int i = begin; i < end; ++i)
                ASSERT_EQ(got[std::size_t(i)], expected[std::size_t(i)])
                    << "char " << i << " of '" << line << "' from " << cookie << ", span " << begin
                    << ".." << end;
            ++checked;
        }
    }
    EXPECT_GT(checked, 20000);
}

}  // namespace

namespace {

// A long line with few of the bytes that change the state, so that one typed quote or
// comment bracket changes it for thousands of characters.
std::string SparseHtmlish(std::mt19937& rng, std::size_t size) {
    static const char* const kRare[] = {"\"", "<!--", "-->", "<b ", ">", "{", "}", "<!-->"};
    std::uniform_int_distribution<int> rare(0, 2999);
    std::uniform_int_distribution<std::size_t> which(0, std::size(kRare) - 1);
    std::string text;
    while (text.size() < size) text += rare(rng) == 0 ? kRare[which(rng)] : "td x ";
    return text;
}

// A long line kept with a memo through edits, new start cookies and windows anywhere,
// with and without the cookie wanted: every call must colour its window and end exactly
// as a whole parse of the line as it is now.
TEST(HtmlParserTest, AMemoKeptThroughEditsGivesWhatAWholeParseGives) {
    const SyntaxSettings& settings = DefaultSettings();
    std::mt19937 rng(4242);
    static const char* const kTyped[] = {"\"", "<!--", "-->", "<", ">", "-", "x", "ab", "<b>"};
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    for (bool sparse : {true, false}) {
        SCOPED_TRACE(sparse ? "sparse" : "dense");
        std::string line = sparse ? SparseHtmlish(rng, 300000) : RandomHtmlish(rng, 300000);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        HtmlLineMemo memo;
        std::uint32_t cookie = 0;
        std::size_t mostPoints = 0;
        for (int step = 0; step < 200; ++step) {
            int length = int(line.size());
            // Several edits may come between two calls, as with a replace or an undo.
            for (int edits = pick(0, 2); edits > 0; --edits) {
                int at = pick(0, length);
                if (pick(0, 2) != 0) {
                    std::string piece = kTyped[pick(0, int(std::size(kTyped)) - 1)];
                    line.insert(std::size_t(at), piece);
                    memo.Edited(at, 0, int(piece.size()));
                } else {
                    int removed = std::min(length - at, pick(0, 5));
                    line.erase(std::size_t(at), std::size_t(removed));
                    memo.Edited(at, removed, 0);
                }
                length = int(line.size());
            }
            if (pick(0, 20) == 0) cookie = std::uint32_t(pick(0, 15));

            Drawn whole = Draw(cookie, line, settings);
            std::vector<int> expected = ColoursOf(whole.blocks, line.size());
            int begin = pick(0, 3) == 0 ? 0 : pick(0, length);
            int end = std::min(length, begin + pick(0, 150));
            bool wantCookie = pick(0, 3) != 0;
            std::vector<TextBlock> blocks(line.size() * 3);
            int count = -1;
            std::uint32_t result = ColorizeHtmlSpan(cookie, line.data(), length, blocks.data(),
                                                    count, settings, begin, end, &memo, wantCookie);
            if (wantCookie) {
                ASSERT_EQ(result, whole.cookie) << "step " << step;
            }
            blocks.resize(std::size_t(count));
            std::vector<int> got = ColoursOf(blocks, line.size());
            for (int i = begin; i < end; ++i)
                ASSERT_EQ(got[std::size_t(i)], expected[std::size_t(i)])
                    << "step " << step << ", char " << i;
            mostPoints = std::max(mostPoints, memo.points.size());
        }
        EXPECT_GT(mostPoints, 10u) << "the memo was used";
    }
}

// One drawing call through `memo`, compared with a whole parse of the line as it is now:
// the cookie when wanted, and the colour of every character of the window.
testing::AssertionResult MemoCallMatchesWholeParse(std::uint32_t cookie, const std::string& line,
                                                   HtmlLineMemo& memo, int begin, int end,
                                                   bool wantCookie) {
    const SyntaxSettings& settings = DefaultSettings();
    Drawn whole = Draw(cookie, line, settings);
    std::vector<int> expected = ColoursOf(whole.blocks, line.size());
    std::vector<TextBlock> blocks(line.empty() ? 1 : line.size() * 3);
    int count = -1;
    std::uint32_t result = ColorizeHtmlSpan(cookie, line.data(), int(line.size()), blocks.data(),
                                            count, settings, begin, end, &memo, wantCookie);
    if (wantCookie && result != whole.cookie)
        return testing::AssertionFailure() << "ends in " << CookieName(result)
                                           << ", a whole parse in " << CookieName(whole.cookie);
    blocks.resize(std::size_t(std::max(count, 0)));
    std::vector<int> got = ColoursOf(blocks, line.size());
    for (int i = begin; i < end; ++i) {
        if (got[std::size_t(i)] != expected[std::size_t(i)])
            return testing::AssertionFailure()
                   << "char " << i << " is " << SlotName(got[std::size_t(i)])
                   << ", a whole parse says " << SlotName(expected[std::size_t(i)]);
    }
    return testing::AssertionSuccess();
}

// An edit before points noted for earlier windows leaves them unconfirmed. A window drawn
// from the line's start then passes one of them unchecked, and a later one found in its old
// state must not vouch for it: here the insert put the point inside a tag, the delete took
// the tag away again, and the point's old word ("outside") would have been taken for the
// end state.
TEST(HtmlParserTest, AMemoDoesNotTrustPointsAWindowPassedUnchecked) {
    std::string line(80, '\'');
    HtmlLineMemo memo;
    EXPECT_TRUE(MemoCallMatchesWholeParse(0, line, memo, 71, 77, true));
    EXPECT_TRUE(MemoCallMatchesWholeParse(0, line, memo, 56, 66, true));
    line.insert(8, "<a");
    memo.Edited(8, 0, 2);
    EXPECT_TRUE(MemoCallMatchesWholeParse(0, line, memo, 0, 64, true));
    line.erase(8, 1);
    memo.Edited(8, 1, 0);
    EXPECT_TRUE(MemoCallMatchesWholeParse(0, line, memo, 13, 33, true));
}

// Short lines made of the bytes that move the parser (and some that do not), with the
// memo's spacing made small so that every rule of the memo is at work on them: random
// inserts, deletes and replacements, new start cookies and windows, each call compared
// with a whole parse. A failure prints the steps that led to it.
TEST(HtmlParserTest, AMemoWithCloseSpacingAgreesWithAWholeParseThroughRandomEdits) {
    static const char* const kPieces[] = {"<", ">",  "\"", "'",    "-",   "!",   "{",     "}", "a",
                                          "b", "td", " ",  "<!--", "-->", "<b>", "<!-->", "--"};
    std::mt19937 rng(1302);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    auto piece = [&] {
        std::string text;
        for (int n = pick(1, 3); n > 0; --n) text += kPieces[pick(0, int(std::size(kPieces)) - 1)];
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        std::string line;
        for (int size = pick(0, 120); int(line.size()) < size;) line += piece();
        HtmlLineMemo memo;
        memo.pointSpacing = std::vector<int>{1, 3, 16, 64}[std::size_t(pick(0, 3))];
        std::uint32_t cookie = 0;
        std::ostringstream steps;
        steps << "line '" << line << "', spacing " << memo.pointSpacing;
        for (int step = 0; step < 40; ++step) {
            for (int edits = pick(0, 2); edits > 0; --edits) {
                int length = int(line.size());
                int at = pick(0, length);
                int removed = pick(0, 2) == 0 ? 0 : std::min(length - at, pick(1, 6));
                std::string inserted = removed > 0 && pick(0, 1) == 0 ? "" : piece();
                line.replace(std::size_t(at), std::size_t(removed), inserted);
                memo.Edited(at, removed, int(inserted.size()));
                steps << "; replace " << removed << " at " << at << " by '" << inserted << "'";
            }
            if (pick(0, 15) == 0) {
                cookie = std::uint32_t(pick(0, 15));
                steps << "; cookie " << cookie;
            }
            int length = int(line.size());
            int begin = pick(0, 3) == 0 ? 0 : pick(0, length);
            int end = std::min(length, begin + pick(0, 40));
            bool wantCookie = pick(0, 3) != 0;
            steps << "; colour [" << begin << "," << end << ")" << (wantCookie ? "" : " only");
            ASSERT_TRUE(MemoCallMatchesWholeParse(cookie, line, memo, begin, end, wantCookie))
                << steps.str();
        }
    }
}

// A line that starts inside a string in a tag has its quotes paired the other way: the
// state never leaves the tag, so no point can be noted, and a window far along is drawn
// from the line's start unless the call before noted where it reached its own window.
// So is a window in a tag of thousands of characters, drawn from its bracket. Windows
// moving a column or two, new start cookies and edits before and after them: every call
// must colour its window and end as a whole parse does, and windows must have found such
// a place to go on from. The same holds on a line that holds a script.
TEST(HtmlParserTest, AWindowGoesOnFromWhereTheOneBeforeReachedItsOwn) {
    // Quotes come in pairs in the line (the names quoted are in the tag the other way);
    // edits may bring a lone one, or a comment.
    static const char* const kPieces[] = {"<td x=\"v\">", "\"q\"",  " text ", "<b>", "td", " ",
                                          "\"td x\"",     "\"Br\"", "-",      "!",   "{",  "}"};
    // One long tag, its known names often cut by a window's start.
    static const char* const kInTag[] = {" td", " x=\"v\"", " Br", "-", "!", "<"};
    static const char* const kEdits[] = {"\"", "<!--", "-->", ">", "<", "td", "x"};
    std::mt19937 rng(77);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    for (bool script : {false, true}) {
        int usable = 0;
        for (int round = 0; round < 40; ++round) {
            const bool longTag = round % 2 == 1;
            std::string line =
                std::string(script ? "<script>if</script>" : "") + (longTag ? "<td" : "");
            while (line.size() < 6000)
                line += longTag ? kInTag[pick(0, int(std::size(kInTag)) - 1)]
                                : kPieces[pick(0, int(std::size(kPieces)) - 1)];
            HtmlLineMemo memo;
            std::uint32_t cookie = longTag ? 0 : HC_TAG | HC_STRING;
            int begin = pick(1000, 5000);
            std::ostringstream steps;
            steps << "line '" << line << "'";
            for (int step = 0; step < 60; ++step) {
                if (pick(0, 5) == 0) {
                    const int at = pick(0, int(line.size()));
                    const std::string piece = kEdits[pick(0, int(std::size(kEdits)) - 1)];
                    line.insert(std::size_t(at), piece);
                    memo.Edited(at, 0, int(piece.size()));
                    steps << "; insert '" << piece << "' at " << at;
                }
                if (pick(0, 7) == 0) {
                    cookie = pick(0, 1) ? HC_TAG | HC_STRING : std::uint32_t(pick(0, 15));
                    steps << "; cookie " << cookie;
                }
                begin = pick(0, 9) == 0 ? pick(0, int(line.size()))
                                        : std::clamp(begin + pick(-1, 2), 0, int(line.size()));
                const int end = std::min(int(line.size()), begin + 40);
                for (const HtmlLineMemo::Resume& r : memo.resumes)
                    if (r.pos <= begin && r.cookie == cookie && begin > 0) {
                        ++usable;
                        break;
                    }
                steps << "; colour [" << begin << "," << end << ")";
                ASSERT_TRUE(MemoCallMatchesWholeParse(cookie, line, memo, begin, end, true))
                    << (script ? "with a script, " : "") << "round " << round << steps.str();
            }
        }
        EXPECT_GT(usable, 400) << (script ? "with a script" : "");
    }
}

// The pass over many lines at once reads sixteen bytes at a time and takes a shortcut on
// lines that cannot open a comment: every line's cookie must still be the one the line
// by line pass gives, from every start state. Each line sits in a block of its own,
// either of its exact length (a read past it shows under the address sanitizer) or
// rounded up as the buffer's are, the bytes past the line full of quotes and '!' that
// must not count.
TEST(HtmlParserTest, ManyLinesPassGivesTheLineByLineCookies) {
    std::string text =
        "<html>\r\n<head><style>p { color: \"red\" } /* \"x */</style>\r\n"
        "<script>var s = \"<!-- not\"; if (a < b) { f(\"x\") }\r\n</script>\r\n"
        "<!-- a comment\ron \"two\" lines -->\n<p title=\"a\nb\">caf\xC3\xA9 \xE2\x80\x94 "
        "\"\xF0\x9F\x98\x80\"</p>\r\n\r\n\r\n<a href=\"unterminated\r\n<!-- open\r\n"
        "- -> still --> out \"\r\n<!-->\"<!--->\"\r\n!\"!\"<!\r\n--\r\n>\r\n";
    text += "<p " + std::string(70000, 'x') + " a=\"" + std::string(5000, '!') + "\r\n";
    text += std::string(100000, '"') + "\r\n" + std::string(33, '"') + "<!--" +
            std::string(40, '-') + ">\r\n";
    for (const char* name : {"basic", "comments", "strings"})
        text += ReadFile(std::string(TAGVANE_TEST_DATA) + "/parser/" + name + ".html");
    std::mt19937 rng(7);
    text += RandomHtmlish(rng, 200000);
    std::vector<std::string> lines = SplitLikeBuffer(text);
    // Every short length, with a quote or a '!' at every place in it: the edges of the
    // blocks the pass reads.
    for (int length = 1; length <= 40; ++length)
        for (int at = 0; at < length; ++at)
            for (char c : {'"', '!'}) {
                std::string line(std::size_t(length), 'a');
                line[std::size_t(at)] = c;
                lines.push_back(line);
                if (at + 1 < length) line[std::size_t(length - 1)] = '"';
                lines.push_back(line);
            }
    // ... and a style or script opened at every place, its contents going on below.
    for (int at = 0; at < 40; ++at)
        for (const char* open : {"<style>/* ", "<SCRIPT>`", "<sty", "<scr"}) {
            lines.push_back(std::string(std::size_t(at), 'a') + open);
            lines.push_back("a");
            lines.push_back("*/` </style></script>");
        }

    // Each line alone, padded to whole blocks, or in one text that may be read past its
    // end, as a loaded text's lines are (with bytes between them that must not count).
    std::string joined;
    for (const std::string& line : lines) joined += line + "\"!<sc";
    for (int bits : {512, 256, 128})
        for (int layout : {0, 1, 2, 3}) {
            // Each width of reading the processor may have, the widest first.
            LimitHtmlCookiePassReading(bits);
            const bool padded = layout == 1 || layout == 3;
            std::vector<std::unique_ptr<char[]>> blocks;
            std::vector<LineRef> refs;
            std::size_t offset = 0;
            for (const std::string& line : lines) {
                if (layout == 2) {
                    refs.push_back(
                        {joined.data() + offset, int(line.size()), int(joined.size() - offset)});
                    offset += line.size() + 5;
                    continue;
                }
                std::size_t size = layout == 3 ? (line.size() / 64 + 1) * 64 + 16
                                   : padded    ? (line.size() / 16 + 1) * 16
                                               : line.size();
                blocks.push_back(std::make_unique<char[]>(size));
                for (std::size_t i = line.size(); i < size; ++i) blocks.back()[i] = "\"!"[i % 2];
                std::memcpy(blocks.back().get(), line.data(), line.size());
                refs.push_back(
                    {size == 0 ? nullptr : blocks.back().get(), int(line.size()), int(size)});
            }
            std::vector<std::uint32_t> out(refs.size());
            for (std::uint32_t start = 0; start < 16; ++start) {
                // In batches of every size, as the caller may cut them.
                for (std::size_t batch : {std::size_t(1), std::size_t(7), refs.size()}) {
                    std::uint32_t cookie = start;
                    for (std::size_t k = 0; k < refs.size(); k += batch) {
                        int n = int(std::min(batch, refs.size() - k));
                        HtmlLineEndCookies(cookie, refs.data() + k, n, out.data() + k);
                        cookie = out[k + std::size_t(n) - 1];
                    }
                    cookie = start;
                    for (std::size_t k = 0; k < refs.size(); ++k) {
                        cookie = HtmlLineEndCookie(cookie, refs[k].text, refs[k].length);
                        ASSERT_EQ(out[k], cookie)
                            << "line " << k << " '" << lines[k].substr(0, 80) << "' from " << start
                            << ", batch " << batch << ", layout " << layout << ", " << bits
                            << " bits";
                    }
                }
            }
        }
    LimitHtmlCookiePassReading(512);
}

}  // namespace

namespace {

// What the contents of <style> and <script> are coloured as, and where they end.
struct StyleCase {
    const char* line;
    std::uint32_t cookie;
    const char* runs;  // Format() of the drawing call, whose cookie the cookie pass gives too
};

TEST(HtmlParserTest, StyleAndScriptContentsAreColouredAsCssAndJavaScript) {
    const StyleCase cases[] = {
        {"<script>if (a <b && c >d) return 0x1F;</script>", 0,
         "0:text 1:tag 7:text 7:text 8:tag 10:text 26:tag 32:text 33:number 37:text 38:text "
         "40:tag 46:text 46:text | -"},
        // Property names before a ':' within braces; units are not numbers. (The default tag
        // names hold no STYLE.)
        {"<style>p { color: red; margin:1.5em } @media x {}</style>", 0,
         "0:text 6:text 11:tag 16:text 23:tag 29:text 30:number 33:text 38:at 44:text 49:text "
         "56:text | -"},
        {"<SCRIPT type=\"t\">var s = 'a\\'b' + \"c\" // x</script> <b>", 0,
         "0:text 1:tag 7:param 13:string 16:param 16:text 17:tag 20:text 25:string 31:text "
         "34:string 37:text 38:comment 42:text 44:tag 50:text 50:text 53:tag 54:text 54:text | -"},
        // Comments and template literals go on over lines; quotes only after a backslash.
        {"<style a=b>/* x", 0, "0:text 10:text 11:comment | style+/*"},
        {"x */ a { b: 'c' }", HC_IN_STYLE | HC_INNER_COMMENT,
         "0:comment 4:text 9:tag 10:text 12:string 15:text | style"},
        {"var t = `a", HC_IN_SCRIPT, "0:text 0:tag 3:text 8:string | script+`"},
        {"b` + 1", HC_IN_SCRIPT | HC_INNER_TEMPLATE, "0:string 2:text 5:number 6:text | script"},
        {"'a\\", HC_IN_SCRIPT, "0:text 0:string | script+'"},
        {"'a", HC_IN_SCRIPT, "0:text 0:string | script"},
        // The end tag ends the contents inside a string or comment; HTML goes on there.
        {"x = \"</ScRiPt> \" <b>", HC_IN_SCRIPT,
         "0:text 4:string 5:text 7:tag 13:text 13:text 15:string | string"},
        {"// </script", HC_IN_SCRIPT, "0:text 0:comment 3:text 5:tag | tag"},
        // A start tag over two lines; a '>' in its strings does not end it.
        {"<script", 0, "0:text 1:tag | tag+script+start"},
        {" src=\"a>\">const", HC_IN_SCRIPT | HC_START_TAG | HC_TAG,
         "0:param 5:string 9:param 9:text 10:tag 15:text | script"},
        // Other names, the other element's end tag, and openings in comments and strings
        // change nothing.
        {"<scripts>if</scripts>", 0, "0:text 8:text 20:text | -"},
        {"<style>a</script>b</style>if", 0, "0:text 6:text 18:text 25:text | -"},
        {"<!-- <script> -->if", 0, "0:text 0:comment 17:text | -"},
        {"\"<script>\"if", 0, "0:text 0:string 10:text | -"},
        {"width: 10px; h1 x2 .5", HC_IN_STYLE | HC_CSS_BLOCK,
         "0:text 0:tag 5:text 7:number 9:text 19:number 21:text | style+{"},
        {"x/*/ y */z", HC_IN_SCRIPT, "0:text 1:comment 9:text | script"},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "line '" << c.line << "' from " << CookieName(c.cookie));
        Drawn drawn = Draw(c.cookie, c.line);
        EXPECT_EQ(Format(drawn), c.runs);
        int untouched = 12345;
        EXPECT_EQ(ColorizeHtmlLine(c.cookie, c.line, static_cast<int>(std::strlen(c.line)), nullptr,
                                   untouched, DefaultSettings()),
                  drawn.cookie);
    }
}

}  // namespace

namespace {

// A memo remembers where a line may open a <style> or <script>, and after an edit looks
// only at what the edit changed: an opening made across the edit's ends or typed whole,
// and one the edit cut or took away, must show in the next call as in a whole parse.
TEST(HtmlParserTest, AMemoFollowsTheOpeningsEditsMakeAndBreak) {
    struct Edit {
        const char* line;
        int at;
        int removed;
        const char* inserted;
    };
    const Edit edits[] = {
        {"abc <sc /* y */", 7, 0, "ript>if"},  // made across the edit's start
        {"abc ipt>/* y */", 4, 0, "<scr"},     // ... across its end
        {"abc x /* y */", 4, 0, "<style>"},    // typed whole
        {"abc <s--cript>/* y */", 6, 2, ""},   // made by a removal
        {"<script>/* y */", 2, 0, "z"},        // cut
        {"<script>/* y */", 0, 3, ""},         // taken away
        {"x<script>/* y */", 0, 1, "ab"},      // moved on
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(testing::Message() << "'" << e.line << "', " << e.removed << " at " << e.at
                                        << " by '" << e.inserted << "'");
        std::string line = e.line;
        HtmlLineMemo memo;
        memo.pointSpacing = 4;
        ASSERT_TRUE(MemoCallMatchesWholeParse(0, line, memo, 3, 6, true));
        line.replace(std::size_t(e.at), std::size_t(e.removed), e.inserted);
        memo.Edited(e.at, e.removed, int(std::strlen(e.inserted)));
        EXPECT_TRUE(MemoCallMatchesWholeParse(0, line, memo, 8, int(line.size()), true));
    }
}

// HTML ends a script at its end tag even right after a backslash in a string, which in
// the script would escape the next character.
TEST(HtmlParserTest, AnEndTagAfterABackslashStillEndsTheScript) {
    const std::string line = "x = '\\</script><b>";
    Drawn drawn = Draw(HC_IN_SCRIPT, line);
    EXPECT_EQ(drawn.cookie, 0u);
    EXPECT_EQ(ColoursOf(drawn.blocks, line.size())[16], CI_TAG) << "the b after it";
    EXPECT_EQ(HtmlLineEndCookie(HC_IN_SCRIPT, line.data(), int(line.size())), 0u);
}

// A comment of the contents that goes on into a line is closed by a "*/" within the line
// only: not by a '/' at its start after whatever byte lies before it in memory.
TEST(HtmlParserTest, ACommentGoingOnIsNotClosedByTheByteBeforeTheLine) {
    const char buffer[] = "*/ x";
    const char* line = buffer + 1;
    for (std::uint32_t cookie :
         {HC_IN_SCRIPT | HC_INNER_COMMENT, HC_IN_STYLE | HC_CSS_BLOCK | HC_INNER_COMMENT}) {
        SCOPED_TRACE(CookieName(cookie));
        std::vector<TextBlock> blocks(9);
        int count = -1;
        EXPECT_EQ(ColorizeHtmlLine(cookie, line, 3, blocks.data(), count, DefaultSettings()),
                  cookie);
        blocks.resize(std::size_t(count));
        EXPECT_EQ(ColoursOf(blocks, 3), std::vector<int>(3, CI_COMMENT));
        EXPECT_EQ(HtmlLineEndCookie(cookie, line, 3), cookie);
    }
}

// Text that moves the parser inside and outside the two elements; with `openings`
// false, it holds no "<style" or "<script" in any case.
std::string RandomStyleAndScript(std::mt19937& rng, std::size_t size, bool openings) {
    static const char* const kPieces[] = {
        "<script>", "</script>", "<style>", "</style>", "<SCRIPT a=\"x>\"",
        "</STYLE ", "<scrip",    "<styl",   "<st",      "<sc",
        "script",   "style",     "/*",      "*/",       "//",
        "'",        "\"",        "`",       "\\",       "{",
        "}",        ":",         " ",       "@media",   "if",
        "0x1F",     "1.5",       "a",       "<",        ">",
        "<!--",     "-->",       "\r",      "\r\n",     "\n",
        "<b>",      "color",     "/",       "*",        "-",
        "!",        "<td ",
    };
    constexpr std::size_t kCount = sizeof kPieces / sizeof kPieces[0];
    std::uniform_int_distribution<std::size_t> pick(0, kCount - 1);
    std::string text;
    while (text.size() < size) text += kPieces[pick(rng)];
    if (!openings) {
        // Every '<' before "script" or "style" becomes a '{'.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '<') continue;
            std::string rest = text.substr(i + 1, 6);
            for (char& c : rest) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (rest.rfind("script", 0) == 0 || rest.rfind("style", 0) == 0) text[i] = '{';
        }
    }
    return text;
}

bool OpensStyleOrScript(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("<script") != std::string::npos || lower.find("<style") != std::string::npos;
}

// Without a style or script, the switch changes nothing: the same runs and cookies either
// way, on the fixtures (which hold none) as on random text.
TEST(HtmlParserTest, WithoutStyleOrScriptTheSwitchChangesNothing) {
    std::vector<std::string> lines;
    for (const char* name : {"basic", "comments", "strings"}) {
        std::string source = ReadFile(std::string(TAGVANE_TEST_DATA) + "/parser/" + name + ".html");
        ASSERT_FALSE(OpensStyleOrScript(source)) << name;
        for (std::string& line : SplitLikeBuffer(ReplaceNewlines(source, "\r\n")))
            lines.push_back(std::move(line));
    }
    std::mt19937 rng(314);
    std::string text = RandomStyleAndScript(rng, 300000, false) + RandomHtmlish(rng, 100000);
    ASSERT_FALSE(OpensStyleOrScript(text));
    for (std::string& line : SplitLikeBuffer(text)) lines.push_back(std::move(line));

    std::uint32_t cookie = 0;
    std::uint32_t passOn = 0;
    std::uint32_t passOff = 0;
    for (const std::string& line : lines) {
        const int length = int(line.size());
        std::vector<TextBlock> on(line.size() * 3 + 1);
        std::vector<TextBlock> off(line.size() * 3 + 1);
        int onCount = -1;
        int offCount = -1;
        std::uint32_t onEnd =
            ColorizeHtmlLine(cookie, line.data(), length, on.data(), onCount, DefaultSettings());
        std::uint32_t offEnd = ColorizeHtmlLine(cookie, line.data(), length, off.data(), offCount,
                                                DefaultSettings(), false);
        ASSERT_EQ(onEnd, offEnd) << "'" << line << "' from " << cookie;
        on.resize(std::size_t(onCount));
        off.resize(std::size_t(offCount));
        ASSERT_EQ(Format({on, onEnd}), Format({off, offEnd})) << "'" << line << "'";
        passOn = HtmlLineEndCookie(passOn, line.data(), length);
        passOff = HtmlLineEndCookie(passOff, line.data(), length, false);
        ASSERT_EQ(passOn, passOff) << "'" << line << "'";
        cookie = onEnd;
    }
}

// Off, a style or script is HTML like the rest, and the bits of the contents are
// neither read nor returned.
TEST(HtmlParserTest, SwitchedOffStyleAndScriptAreHtml) {
    const char* line = "<script>if (a <b) x = 'c' /* d</script>";
    std::vector<TextBlock> blocks(std::strlen(line) * 3);
    int count = -1;
    std::uint32_t end =
        ColorizeHtmlLine(HC_IN_SCRIPT | HC_INNER_COMMENT, line, int(std::strlen(line)),
                         blocks.data(), count, DefaultSettings(), false);
    blocks.resize(std::size_t(count));
    EXPECT_EQ(Format({blocks, end}),
              "0:text 1:tag 7:text 7:text 15:tag 16:param 32:tag 38:text 38:text | -");
    EXPECT_EQ(HtmlLineEndCookie(HC_IN_SCRIPT, "/*", 2, false), 0u);
}

// Inside and around the two elements, the cookie pass (line by line and many lines at
// a time) agrees with the drawing pass on everything but the tags it does not track,
// and a window onto a line, with and without a memo, colours as the whole line does.
TEST(HtmlParserTest, StyleAndScriptPassesAgree) {
    std::mt19937 rng(2718);
    std::vector<std::string> lines = SplitLikeBuffer(RandomStyleAndScript(rng, 300000, true));
    constexpr std::uint32_t kTracked = HC_COMMENT | HC_STRING | kInnerStateMask;
    std::vector<LineRef> refs;
    for (const std::string& line : lines)
        refs.push_back({line.data(), int(line.size()), int(line.size())});
    std::vector<std::uint32_t> many(refs.size());
    HtmlLineEndCookies(0, refs.data(), int(refs.size()), many.data());

    std::uint32_t cookie = 0;
    std::uint32_t pass = 0;
    int inside = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const int length = int(line.size());
        SCOPED_TRACE(testing::Message() << "'" << line << "' from " << CookieName(cookie));
        Drawn whole = Draw(cookie, line);
        int unused = 0;
        std::uint32_t fromDrawn = HtmlLineEndCookie(cookie, line.data(), length);
        ASSERT_EQ(ColorizeHtmlLine(cookie, line.data(), length, nullptr, unused, DefaultSettings()),
                  fromDrawn);
        ASSERT_EQ(fromDrawn & kTracked, whole.cookie & kTracked);
        pass = HtmlLineEndCookie(pass, line.data(), length);
        ASSERT_EQ(pass & kTracked, whole.cookie & kTracked);
        ASSERT_EQ(many[n], pass);

        std::vector<int> expected = ColoursOf(whole.blocks, line.size());
        std::uniform_int_distribution<int> at(0, length);
        HtmlLineMemo memo;
        memo.pointSpacing = 8;
        for (int trial = 0; trial < 4; ++trial) {
            int begin = at(rng);
            int end = std::min(length, begin + 10);
            std::vector<TextBlock> blocks(line.size() * 3 + 1);
            int count = -1;
            std::uint32_t result =
                ColorizeHtmlSpan(cookie, line.data(), length, blocks.data(), count,
                                 DefaultSettings(), begin, end, trial % 2 ? &memo : nullptr);
            ASSERT_EQ(result, whole.cookie);
            blocks.resize(std::size_t(count));
            std::vector<int> got = ColoursOf(blocks, line.size());
            for (int i = begin; i < end; ++i) ASSERT_EQ(got[i], expected[i]) << "at " << i;
        }
        if (whole.cookie & (HC_IN_SCRIPT | HC_IN_STYLE)) ++inside;
        cookie = whole.cookie;
    }
    EXPECT_GT(inside, 100);
}

}  // namespace

namespace {

// A line with a <style> or <script> kept with a memo whose points lie close together:
// random edits, start cookies in and out of the two elements and windows anywhere (in
// words, numbers, between the two bytes of "/*" or of an escape), each call compared with
// a whole parse. A failure prints the steps that led to it.
TEST(HtmlParserTest, AMemoOnStyleAndScriptAgreesWithAWholeParseThroughRandomEdits) {
    static const char* const kPieces[] = {
        "<script>", "</script>", "<style>", "</style>", "<b>",  "<",   ">", "/*", "*/", "*",
        "/",        "//",        "'",       "\"",       "`",    "\\",  "{", "}",  ":",  " ",
        "@media",   "if",        "1.5",     "color",    "<!--", "-->", "-", "!",  "x",  "</scr"};
    static const std::uint32_t kCookies[] = {0,
                                             HC_TAG,
                                             HC_IN_SCRIPT,
                                             HC_IN_SCRIPT | HC_INNER_COMMENT,
                                             HC_IN_SCRIPT | HC_INNER_TEMPLATE,
                                             HC_IN_SCRIPT | HC_INNER_SQUOTE,
                                             HC_IN_STYLE | HC_CSS_BLOCK,
                                             HC_IN_STYLE | HC_START_TAG | HC_TAG};
    std::mt19937 rng(4711);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    auto piece = [&] {
        std::string text;
        for (int n = pick(1, 3); n > 0; --n) text += kPieces[pick(0, int(std::size(kPieces)) - 1)];
        return text;
    };
    int pointsUsed = 0;
    for (int round = 0; round < 300; ++round) {
        std::string line = pick(0, 1) ? "<script>" : "<style>";
        for (int size = pick(0, 150); int(line.size()) < size;) line += piece();
        HtmlLineMemo memo;
        memo.pointSpacing = std::vector<int>{1, 3, 16, 64}[std::size_t(pick(0, 3))];
        std::uint32_t cookie = 0;
        std::ostringstream steps;
        steps << "line '" << line << "', spacing " << memo.pointSpacing;
        for (int step = 0; step < 40; ++step) {
            for (int edits = pick(0, 2); edits > 0; --edits) {
                int length = int(line.size());
                int at = pick(0, length);
                int removed = pick(0, 2) == 0 ? 0 : std::min(length - at, pick(1, 6));
                std::string inserted = removed > 0 && pick(0, 1) == 0 ? "" : piece();
                line.replace(std::size_t(at), std::size_t(removed), inserted);
                memo.Edited(at, removed, int(inserted.size()));
                steps << "; replace " << removed << " at " << at << " by '" << inserted << "'";
            }
            if (pick(0, 10) == 0) {
                cookie = kCookies[pick(0, int(std::size(kCookies)) - 1)];
                steps << "; cookie " << CookieName(cookie);
            }
            int length = int(line.size());
            int begin = pick(0, 3) == 0 ? 0 : pick(0, length);
            int end = std::min(length, begin + pick(0, 40));
            bool wantCookie = pick(0, 3) != 0;
            steps << "; colour [" << begin << "," << end << ")" << (wantCookie ? "" : " only");
            ASSERT_TRUE(MemoCallMatchesWholeParse(cookie, line, memo, begin, end, wantCookie))
                << steps.str();
            if (memo.points.size() > 2) ++pointsUsed;
        }
    }
    EXPECT_GT(pointsUsed, 1000) << "the memo was used";
}

}  // namespace
