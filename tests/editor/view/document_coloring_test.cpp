// The parse state of a text follows lines added and removed: the entries below the
// change stay known when the changed lines end in the state they ended in, and every
// known entry is what a fresh parse of the new text gives.

#include "editor/view/document_coloring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/text/text_buffer.h"
#include "html/html_coloring.h"
#include "html/html_parser.h"
#include "options/syntax_settings.h"

namespace {

const SyntaxSettings& Settings() {
    static const SyntaxSettings settings = [] {
        SyntaxSettings s;
        SyntaxSettings::ResetTags(s.tagNames);
        return s;
    }();
    return settings;
}

// The HTML colouring, counting the lines it parses.
class CountingColoring final : public CLineColoring {
public:
    std::uint32_t ColorizeLine(std::uint32_t cookie, const Line& line, TextBlock* blocks,
                               int& count) override {
        ++parsed;
        return html.ColorizeLine(cookie, line, blocks, count);
    }
    void EndCookies(std::uint32_t cookie, int first, const LineRef* lines, int count,
                    std::uint32_t* out) override {
        parsed += count;
        html.EndCookies(cookie, first, lines, count, out);
    }
    bool ParsesLike(const CLineColoring&) const override { return false; }
    void OnTextChanged(const CPositionUpdate* adjust, std::uint32_t flags, int line) override {
        html.OnTextChanged(adjust, flags, line);
    }

    int parsed = 0;

private:
    CHtmlColoring html{Settings()};
};

// Lines 0..59 of one block; repeated, the text has a comment and a string across lines
// in every block. No line ends inside a tag, so drawing gives the cookies the cookie
// pass gives.
std::string Fixture() {
    std::string block =
        "<html><head><title>A page</title></head>\r\n"
        "<body bgcolor=\"white\">\r\n"
        "<!-- a comment\r\n"
        "over three \"lines\"\r\n"
        "-->\r\n"
        "<p>a \"quoted\r\n"
        "text\" caf\xC3\xA9</p>\r\n"
        "\r\n"
        "\n"
        "<script>var s = \"x\"; if (a < b) { f(); }</script>\r\n";
    for (int i = 0; i < 50; ++i) block += "plain text line " + std::to_string(i) + "\r\n";
    std::string text;
    for (int i = 0; i < 6; ++i) text += block;
    return text + "the end";
}

struct Edit {
    const char* name;
    std::function<void(CTextBuffer&)> apply;
    bool keepsBelow;
    int parsesAtMost;  // lines parsed by the change itself
};

void Insert(CTextBuffer& buffer, int line, int pos, const char* text) {
    int endLine, endChar;
    ASSERT_TRUE(buffer.InsertString(nullptr, line, pos, text, endLine, endChar));
}

// Block 3 starts at line 180.
const Edit kEdits[] = {
    {"Enter in a plain line", [](CTextBuffer& b) { Insert(b, 200, 5, "\r\n"); }, true, 2},
    {"Enter at a line's start", [](CTextBuffer& b) { Insert(b, 200, 0, "\r\n"); }, true, 2},
    {"Enter inside a comment", [](CTextBuffer& b) { Insert(b, 183, 4, "\r\n"); }, true, 2},
    {"Enter inside a string", [](CTextBuffer& b) { Insert(b, 185, 10, "\r\n"); }, true, 2},
    {"paste of lines", [](CTextBuffer& b) { Insert(b, 200, 3, "<b>x</b>\r\ny\r\n\r\nz"); }, true,
     4},
    {"paste that opens a string", [](CTextBuffer& b) { Insert(b, 200, 3, "a=\"\r\nb\r\n"); }, false,
     3},
    {"paste that opens a comment", [](CTextBuffer& b) { Insert(b, 200, 3, "<!--\r\nb"); }, false,
     2},
    {"deletion across plain lines",
     [](CTextBuffer& b) { ASSERT_TRUE(b.DeleteRange(nullptr, 200, 3, 204, 7)); }, true, 1},
    {"deletion of a comment's opening",
     [](CTextBuffer& b) { ASSERT_TRUE(b.DeleteRange(nullptr, 181, 5, 183, 0)); }, false, 1},
    {"deletion of a whole comment",
     [](CTextBuffer& b) { ASSERT_TRUE(b.DeleteRange(nullptr, 182, 0, 185, 0)); }, true, 1},
    {"undo of a paste",
     [](CTextBuffer& b) {
         Insert(b, 200, 3, "x\r\ny\r\nz");
         CPoint caret;
         ASSERT_TRUE(b.Undo(caret));
     },
     true, 5},
};

// The cookies a parse state made afresh for the buffer's text gives its lines.
std::vector<std::uint32_t> FreshCookiesOf(CTextBuffer& buffer) {
    CTextBuffer copy;
    copy.LoadWholeText(nullptr, buffer.GetWholeText());
    CDocumentColoring fresh(copy, std::make_shared<CHtmlColoring>(Settings()));
    fresh.EndCookie(copy.LineCount() - 1);
    std::vector<std::uint32_t> cookies;
    for (int line = 0; line < copy.LineCount(); ++line) cookies.push_back(fresh.CachedCookie(line));
    return cookies;
}

// The parameter: whether the lines around the change were drawn before it.
class DocumentColoringTest : public testing::TestWithParam<bool> {};

TEST_P(DocumentColoringTest, EntriesFollowLinesAddedAndRemoved) {
    const bool drawn = GetParam();
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        CTextBuffer buffer;
        auto coloring = std::make_shared<CountingColoring>();
        CDocumentColoring state(buffer, coloring);
        buffer.LoadWholeText(nullptr, Fixture());
        const int last = buffer.LineCount() - 1;
        state.EndCookie(last);
        // Lines drawn around the change carry the drawing pass's mark.
        if (drawn)
            for (int line = 178; line < 210; ++line) state.ParseForDrawing(line, CharSpan{});

        coloring->parsed = 0;
        edit.apply(buffer);
        const int lines = buffer.LineCount();
        ASSERT_EQ(state.Entries(), lines);
        EXPECT_LE(coloring->parsed, edit.parsesAtMost + (drawn ? 1 : 0))
            << "no line below the change is parsed";
        EXPECT_EQ(state.LastChangeKeptLinesBelow(), edit.keepsBelow);
        EXPECT_EQ(state.CachedCookie(lines - 1) != CDocumentColoring::kUnknownCookie,
                  edit.keepsBelow);

        coloring->parsed = 0;
        state.EndCookie(lines - 1);
        if (edit.keepsBelow) {
            EXPECT_EQ(coloring->parsed, 0);
        }
        std::vector<std::uint32_t> fresh = FreshCookiesOf(buffer);
        for (int line = 0; line < lines; ++line)
            ASSERT_EQ(state.CachedCookie(line), fresh[std::size_t(line)]) << "line " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(CookiePassOrDrawn, DocumentColoringTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "LinesDrawn" : "CookiePassOnly";
                         });

// A view asks the shared state about a change in its own notice, and finds it up to date
// even when the view attached to the buffer before the state did: the state's entries
// follow the new lines and are what a fresh parse gives, below the change too.
TEST(DocumentColoringEdgeTest, AViewAttachedBeforeTheStateFindsItUpToDateInItsNotice) {
    class AskingView final : public CBufferView {
    public:
        void OnBufferChanged(CBufferView*, const CPositionUpdate*, std::uint32_t, int) override {
            ++notices;
            if (!state) return;
            entriesInNotice = state->Entries();
            cookies.clear();
            for (int line = 0; line < buffer->LineCount(); ++line)
                cookies.push_back(state->EndCookie(line));
        }
        CTextBuffer* buffer = nullptr;
        std::shared_ptr<CDocumentColoring> state;
        int notices = 0;
        int entriesInNotice = -1;
        std::vector<std::uint32_t> cookies;
    };
    CTextBuffer buffer;
    buffer.LoadWholeText(nullptr, Fixture());
    AskingView view;
    view.buffer = &buffer;
    buffer.AttachView(&view);
    view.state = CDocumentColoring::Share(buffer, std::make_shared<CHtmlColoring>(Settings()));
    view.state->EndCookie(buffer.LineCount() - 1);

    // A comment opened above every block's lines, and then closed again.
    Insert(buffer, 1, 0, "<!--\r\n");
    ASSERT_EQ(view.notices, 1);
    EXPECT_EQ(view.entriesInNotice, buffer.LineCount());
    EXPECT_EQ(view.cookies, FreshCookiesOf(buffer));
    ASSERT_TRUE(buffer.DeleteRange(nullptr, 1, 0, 2, 0));
    EXPECT_EQ(view.entriesInNotice, buffer.LineCount());
    EXPECT_EQ(view.cookies, FreshCookiesOf(buffer));
    buffer.DetachView(&view);
}

// Entries the change left unknown stay so: a change below the known part neither parses
// nor marks anything known.
TEST(DocumentColoringEdgeTest, ChangesBelowTheKnownPartParseNothing) {
    CTextBuffer buffer;
    auto coloring = std::make_shared<CountingColoring>();
    CDocumentColoring state(buffer, coloring);
    buffer.LoadWholeText(nullptr, Fixture());
    state.EndCookie(99);
    coloring->parsed = 0;
    Insert(buffer, 200, 2, "\r\n\r\n");
    ASSERT_TRUE(buffer.DeleteRange(nullptr, 150, 0, 160, 0));
    EXPECT_EQ(coloring->parsed, 0);
    EXPECT_EQ(state.CachedCookie(99), state.EndCookie(99));
    EXPECT_EQ(state.CachedCookie(100), CDocumentColoring::kUnknownCookie);
    // A deletion that starts in the known part and ends below it forgets from its start.
    ASSERT_TRUE(buffer.DeleteRange(nullptr, 90, 3, 120, 0));
    EXPECT_EQ(state.CachedCookie(89), state.EndCookie(89));
    EXPECT_EQ(state.CachedCookie(90), CDocumentColoring::kUnknownCookie);
}

// A long pass is shared among threads: each part after the first starts from the cookie
// of a fresh text and is parsed again where that was wrong. Every entry must be what one
// pass from the top gives, wherever the parts begin and however long the wrong guess
// holds.
TEST(DocumentColoringEdgeTest, PassSharedAmongThreadsGivesWhatOnePassGives) {
    struct Case {
        const char* name;
        const char* head;
        std::vector<const char*> cycle;
        int shifts;              // texts one line longer each, so the parts begin at other lines
        bool headDrawn = false;  // the pass starts below the head line, drawn first
    };
    const Case cases[] = {
        {"a tag, a string, a comment across lines",
         "",
         {"<a href=\"x", "y\">t</a> \"open", "close\" <!-- c", "--> <b", ">"},
         5},
        {"a string open from the top to the end", "\"", {"a \"b\" c", "<i>d</i>"}, 1},
        {"a comment open from the top to the end", "<!--", {"a \"b", "<p>"}, 1},
        {"a tag open on a drawn line above the pass", "<a href=x", {"a \"b\" c", "d"}, 1, true},
    };
    constexpr int kLines = 270000;  // enough for four parts
    for (const Case& test : cases) {
        for (int shift = 0; shift < test.shifts; ++shift) {
            SCOPED_TRACE(std::string(test.name) + ", shift " + std::to_string(shift));
            std::string text = std::string(test.head) + "\n";
            for (int i = 0; i < kLines + shift; ++i)
                text += std::string(test.cycle[std::size_t(i) % test.cycle.size()]) + "\n";
            CTextBuffer buffer;
            buffer.LoadWholeText(nullptr, text);
            CDocumentColoring state(buffer, std::make_shared<CHtmlColoring>(Settings()));
            const int lines = buffer.LineCount();
            if (test.headDrawn) state.ParseForDrawing(0, CharSpan{});
            state.EndCookie(lines - 1);
            std::uint32_t cookie = 0;
            for (int line = 0; line < lines; ++line) {
                // The drawn line's entry is what drawing gives; the others, the cookie pass.
                std::vector<TextBlock> blocks(std::size_t(buffer.LineLength(line)) * 3 + 1);
                const bool drawn = test.headDrawn && line == 0;
                int count = 0;
                cookie = ColorizeHtmlLine(cookie, buffer.LineText(line), buffer.LineLength(line),
                                          drawn ? blocks.data() : nullptr, count, Settings());
                ASSERT_EQ(state.CachedCookie(line), cookie) << "line " << line;
            }
        }
    }
}

// A parse state attached before a load parses the lines as the load finds them, on the
// load's threads; a large text's second piece starts from a guess, mended after the load.
// Every entry must be known after the load and be what one pass from the top gives, and a
// colouring whose cookie pass cannot share the threads must be left to parse later.
TEST(DocumentColoringEdgeTest, LoadParsesTheLinesItFinds) {
    struct Case {
        const char* name;
        const char* head;
        std::vector<const char*> cycle;
        std::size_t bytes;  // at least 8 MiB: read in two pieces
    };
    const Case cases[] = {
        {"a small text", "<p", {"a=\"x", "y\"> <!-- c", "--> t"}, 4000},
        {"a tag, a string, a comment across lines",
         "",
         {"<a href=\"x", "y\">t</a> \"open", "close\" <!-- c", "--> <b", ">"},
         9u << 20},
        {"a comment open from the top to the end", "<!--", {"a \"b", "<p>"}, 9u << 20},
        {"nothing left open", "", {"<p>a</p>", "b"}, 9u << 20},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string text = std::string(test.head) + "\n";
        for (std::size_t i = 0; text.size() < test.bytes; ++i)
            text += std::string(test.cycle[i % test.cycle.size()]) + "\n";
        CTextBuffer buffer;
        buffer.InitEmpty(LE_UNIX);
        CDocumentColoring state(buffer, std::make_shared<CHtmlColoring>(Settings()));
        // A load before it, of another length, leaves nothing behind.
        buffer.LoadWholeText(nullptr, "<!--\n\n\n");
        buffer.LoadWholeText(nullptr, text);
        const int lines = buffer.LineCount();
        ASSERT_EQ(state.Entries(), lines);
        std::uint32_t cookie = 0;
        for (int line = 0; line < lines; ++line) {
            int count = 0;
            cookie = ColorizeHtmlLine(cookie, buffer.LineText(line), buffer.LineLength(line),
                                      nullptr, count, Settings());
            ASSERT_EQ(state.CachedCookie(line), cookie) << "line " << line;
        }
    }

    CTextBuffer buffer;
    buffer.InitEmpty(LE_UNIX);
    auto counting = std::make_shared<CountingColoring>();
    CDocumentColoring state(buffer, counting);
    buffer.LoadWholeText(nullptr, Fixture());
    EXPECT_EQ(state.CachedCookie(0), CDocumentColoring::kUnknownCookie);
    EXPECT_EQ(counting->parsed, 0);
}

// The lines of a file are found while it is read, block by block, and the load goes on
// from where that reached: whatever the blocks (cutting a CR LF, a line longer than a
// block, no line feed at all), the text, its lines, breaks and entries are those of a load
// of the whole text at once. Lines found in memory the text has left, or for other parse
// states than those there at the load, are not taken.
TEST(DocumentColoringEdgeTest, LinesFoundWhileTheFileIsReadAreThoseOfTheWholeText) {
    struct Case {
        const char* name;
        std::vector<const char*> cycle;
        std::size_t bytes;
        std::size_t block;
        int settleEvery;  // blocks between waits for the lines of what arrived
    };
    const Case cases[] = {
        {"lines across 1 MiB blocks",
         {"<a href=\"x", "y\">t</a> \"open", "close\" <!-- c", "--> <b", ">"},
         9u << 20,
         1u << 20,
         2},
        {"CR LF cut between blocks of 7",
         {"<p a=\"b\r\n", "c\">\r", "\n<!--\r", "-->x\r\n"},
         5000,
         7,
         3},
        {"lines longer than a block",
         {"<i>", "\"0123456789012345678901234567890123456789"},
         3000,
         16,
         1},
        {"no line feed", {"<b>\r<!-- x"}, 2000, 100, 1},
    };
    enum class Twist { None, Moved, StateAdded, StateGone };
    for (const Case& test : cases) {
        for (Twist twist : {Twist::None, Twist::Moved, Twist::StateAdded, Twist::StateGone}) {
            SCOPED_TRACE(std::string(test.name) + ", twist " + std::to_string(int(twist)));
            std::string text;
            for (std::size_t i = 0; text.size() < test.bytes; ++i)
                text += test.cycle[i % test.cycle.size()];
            CTextBuffer whole;
            whole.LoadWholeText(nullptr, text);

            CTextBuffer buffer;
            buffer.InitEmpty(LE_UNIX);
            auto state = std::make_unique<CDocumentColoring>(
                buffer, std::make_shared<CHtmlColoring>(Settings()));
            auto gone = std::make_unique<CDocumentColoring>(
                buffer, std::make_shared<CHtmlColoring>(Settings()));
            CTextBuffer::LoadAhead ahead(buffer, 0);
            std::string read;
            read.reserve(text.size());
            std::size_t found = 0;
            for (std::size_t at = 0, n = 0; at < text.size(); at += test.block, ++n) {
                read.append(text, at, test.block);
                ahead.Arrived(read);
                if (int(n) % test.settleEvery == 0) found = ahead.Settle();
            }
            if (std::strchr(test.cycle[0], '\n')) {
                EXPECT_GT(found, 0u);
            }
            std::unique_ptr<CDocumentColoring> added;
            if (twist == Twist::Moved) read = std::string(read.data(), read.size());
            if (twist == Twist::StateGone) gone.reset();
            if (twist == Twist::StateAdded) {
                added = std::make_unique<CDocumentColoring>(
                    buffer, std::make_shared<CHtmlColoring>(Settings()));
            }
            buffer.TakeWholeText(nullptr, std::move(read), true, &ahead);

            ASSERT_EQ(buffer.GetWholeText(), text);
            ASSERT_EQ(buffer.LineCount(), whole.LineCount());
            EXPECT_EQ(buffer.LineBreakStyle(), whole.LineBreakStyle());
            EXPECT_EQ(buffer.Encoding(), whole.Encoding());
            ASSERT_EQ(state->Entries(), buffer.LineCount());
            std::uint32_t cookie = 0;
            for (int line = 0; line < buffer.LineCount(); ++line) {
                ASSERT_EQ(buffer.LineLength(line), whole.LineLength(line)) << "line " << line;
                int count = 0;
                cookie = ColorizeHtmlLine(cookie, buffer.LineText(line), buffer.LineLength(line),
                                          nullptr, count, Settings());
                ASSERT_EQ(state->CachedCookie(line), cookie) << "line " << line;
                if (added) {
                    ASSERT_EQ(added->EndCookie(line), cookie) << "line " << line;
                }
            }
        }
    }
}

}  // namespace
