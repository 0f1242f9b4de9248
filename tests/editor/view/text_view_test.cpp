// Text view: construction, fonts, cell metrics, tab expansion and the per-line caches.

#include <algorithm>
#include <cstring>

#include "res/command_ids.h"
#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

TEST_F(TextViewTest, CreationSetsTheFixedSysBaseFontAndTheKeyTable) {
    view.OnCreate();
    const LOGFONTA& lf = view.BaseFont();
    EXPECT_STREQ(lf.lfFaceName, "FixedSys");
    EXPECT_EQ(lf.lfHeight, 0);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_TRUE(view.PreTranslateKey(VK_RIGHT, 0));
}

TEST_F(TextViewTest, WithoutABufferTheViewIsOneEmptyLine) {
    EXPECT_EQ(view.ViewLineCount(), 1);
    EXPECT_EQ(view.ViewLineLength(0), 0);
    EXPECT_EQ(view.ViewLineFlags(0), 0u);
    EXPECT_EQ(view.ViewLineWidth(0), 0);
    EXPECT_EQ(view.WidestLine(), 0);
    std::string text = "untouched";
    view.CopyRangeText(CPoint(0, 0), CPoint(0, 0), text);
    EXPECT_EQ(text, "");
}

TEST_F(TextViewTest, ABufferWithoutLinesYetShowsOneEmptyLine) {
    CTextBuffer empty;
    view.OnCreate();
    view.ConnectBuffer(&empty);
    view.OnSetFocus();
    EXPECT_EQ(view.ViewLineCount(), 1);
    view.OnCommand(ID_EDIT_TEXT_END);
    view.OnCommand(ID_EDIT_SELECT_ALL);
    view.OnCommand(ID_EDIT_COPY);
    RecordingSurface window;
    view.OnDraw(window);
    EXPECT_EQ(view.CursorPos(), CPoint(0, 0));
    EXPECT_FALSE(host.clipboard);
    view.DisconnectBuffer();
}

TEST_F(TextViewTest, RowsAreAtLeastSixteenPixelsHigh) {
    struct Case {
        CSize x;
        int height, width;
    } cases[] = {{{8, 14}, 16, 8}, {{8, 16}, 16, 8}, {{10, 21}, 21, 10}, {{0, 12}, 16, 1}};
    for (const Case& c : cases) {
        host.cell = c.x;
        view.ApplyFont(view.BaseFont());
        EXPECT_EQ(view.LineHeight(), c.height) << c.x.cy;
        EXPECT_EQ(view.CharWidth(), c.width) << c.x.cx;
    }
}

TEST_F(TextViewTest, VisibleCountsFollowTheClientAreaAfterAResize) {
    EXPECT_EQ(view.VisibleLineCount(), 30);
    EXPECT_EQ(view.VisibleColumnCount(), 40);
    host.client = CRect(0, 0, 20 + 8 * 10 + 7, 16 * 5 + 15);
    EXPECT_EQ(view.VisibleLineCount(), 30) << "cached until the size changes";
    view.OnSize();
    EXPECT_EQ(view.VisibleLineCount(), 5);
    EXPECT_EQ(view.VisibleColumnCount(), 10);
}

TEST_F(TextViewTest, FontsAreMadeOncePerStyleFromTheBaseDescription) {
    view.OnCreate();
    auto* normal = static_cast<FakeFont*>(view.FontFor(false, false));
    auto* bold = static_cast<FakeFont*>(view.FontFor(false, true));
    auto* italic = static_cast<FakeFont*>(view.FontFor(true, false));
    auto* both = static_cast<FakeFont*>(view.FontFor(true, true));
    EXPECT_FALSE(normal->Bold() || normal->Italic());
    EXPECT_TRUE(bold->Bold() && !bold->Italic());
    EXPECT_TRUE(!italic->Bold() && italic->Italic());
    EXPECT_TRUE(both->Bold() && both->Italic());
    EXPECT_STREQ(both->lf.lfFaceName, "FixedSys");
    EXPECT_EQ(view.FontFor(false, true), bold);
    EXPECT_EQ(host.fontsCreated.size(), 4u);
    // The base description stays the chosen font, whatever style a slot asked for.
    EXPECT_EQ(view.BaseFont().lfWeight, FW_NORMAL);
    EXPECT_EQ(view.BaseFont().lfItalic, 0);
}

// A font chosen oblique or of another weight is drawn so; the slots' bold and italic add.
TEST_F(TextViewTest, TheChosenFontsOwnStyleIsDrawnAndTheSlotsAddToIt) {
    LOGFONTA lf{};
    std::strcpy(lf.lfFaceName, "DejaVu Sans Mono");
    lf.lfWeight = 500;
    lf.lfItalic = 1;
    view.ApplyFont(lf);
    struct Case {
        bool italic, bold;
        int weight;
    };
    for (const Case& c : {Case{false, false, 500}, Case{false, true, FW_BOLD},
                          Case{true, false, 500}, Case{true, true, FW_BOLD}}) {
        const auto* font = static_cast<FakeFont*>(view.FontFor(c.italic, c.bold));
        EXPECT_EQ(font->lf.lfWeight, c.weight) << c.italic << c.bold;
        EXPECT_EQ(font->lf.lfItalic, 1) << c.italic << c.bold;
    }
    lf.lfWeight = 900;
    lf.lfItalic = 0;
    view.ApplyFont(lf);
    EXPECT_EQ(static_cast<FakeFont*>(view.FontFor(false, true))->lf.lfWeight, 900)
        << "bold never makes a heavier font lighter";
    EXPECT_EQ(static_cast<FakeFont*>(view.FontFor(false, false))->lf.lfItalic, 0);
}

TEST_F(TextViewTest, AFontThatCannotBeMadeFallsBackToTheWindowFontAndIsRetried) {
    host.failFonts = true;
    EXPECT_EQ(view.FontFor(false, false), host.WindowFont());
    EXPECT_EQ(view.FontFor(false, false), host.WindowFont());
    EXPECT_EQ(host.fontsCreated.size(), 2u);
    host.failFonts = false;
    EXPECT_NE(view.FontFor(false, false), host.WindowFont());
}

TEST_F(TextViewTest, ApplyFontForgetsFontsMetricsAndTheRowCache) {
    Load({"abc"});
    RecordingSurface window;
    view.OnDraw(window);
    ASSERT_EQ(window.createdCompatible, 1);
    view.FontFor(false, false);
    std::size_t made = host.fontsCreated.size();

    LOGFONTA lf{};
    std::strcpy(lf.lfFaceName, "Courier New");
    lf.lfHeight = -13;
    host.cell = CSize(9, 18);
    view.ApplyFont(lf);

    EXPECT_EQ(view.LineHeight(), 18);
    EXPECT_EQ(host.fontsCreated.size(), made + 1);
    EXPECT_STREQ(host.fontsCreated.back().lfFaceName, "Courier New");
    ASSERT_FALSE(host.invalidations.empty());
    EXPECT_TRUE(host.invalidations.back().all && host.invalidations.back().erase);
    EXPECT_EQ(host.vert.page, 480 / 18);
    view.OnDraw(window);
    EXPECT_EQ(window.createdCompatible, 2) << "a new row surface for the new font";
}

// --- tab expansion

TEST_F(TextViewTest, TabsAdvanceToTheNextMultipleOfFour) {
    Load({"a\tb", "abc\tx", "abcd\tx", "\t\t", "", "\xE9\x80z"});
    struct Case {
        int line, charIndex, column;
    } cases[] = {
        {0, 0, 0},  {0, 1, 1}, {0, 2, 4}, {0, 3, 5},  // a tab after one letter takes 3
        {1, 4, 4},  {1, 5, 5},                        // a tab at column 3 takes 1
        {2, 5, 8},  {2, 6, 9},                        // a tab at column 4 takes 4
        {3, 1, 4},  {3, 2, 8}, {4, 0, 0}, {5, 3, 3},  // high bytes take one column each
        {0, 99, 5},                                   // past the end counts the whole line
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.ColumnOf(c.line, c.charIndex), c.column) << c.line << "," << c.charIndex;
    EXPECT_EQ(view.ViewLineWidth(0), 5);
    EXPECT_EQ(view.ViewLineWidth(2), 9);
    EXPECT_EQ(view.ViewLineWidth(4), 0);
}

TEST_F(TextViewTest, CharAtColumnSnapsInsideATabToItsNearerSide) {
    Load({"\tx", "abc", "ab\tc"});
    struct Case {
        int line, column, index;
    } cases[] = {
        {0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 1}, {0, 4, 1}, {0, 5, 2}, {0, 40, 2}, {1, 2, 2},
        {1, 3, 3}, {1, 9, 3}, {2, 2, 2}, {2, 3, 3}, {2, 4, 3}, {2, 5, 4},  // a two-column tab: half
                                                                           // a tab size snaps past
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.CharAtColumn(c.line, c.column), c.index) << c.line << "," << c.column;
}

// Long lines take a shortcut when every character is one column wide (a tab can be too,
// right before a tab stop); columns must come out as the tab rules give them.
TEST_F(TextViewTest, ColumnsOfLongLinesFollowTheTabRules) {
    std::string plain(5000, 'a');
    std::string narrowTab = plain;
    narrowTab[4095] = '\t';  // column 4095: one column to the stop at 4096
    std::string wideTab = plain;
    wideTab[100] = '\t';  // four columns
    Load({plain, narrowTab, wideTab});
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        std::string_view text(buffer.LineText(line), std::size_t(buffer.LineLength(line)));
        std::vector<int> columnAt(text.size() + 1, 0);  // column before each character
        for (std::size_t i = 0; i < text.size(); ++i)
            columnAt[i + 1] = text[i] == '\t' ? columnAt[i] + 4 - columnAt[i] % 4 : columnAt[i] + 1;
        for (int i : {0, 1, 100, 101, 4095, 4096, 4999, 5000, 6000})
            EXPECT_EQ(view.ColumnOf(line, i), columnAt[std::size_t(std::min(i, 5000))]) << i;
        for (int column : {1, 99, 100, 101, 103, 104, 4095, 4096, 5002, 9000}) {
            // The character whose cell holds the column; inside a wide tab, the nearer side.
            int expected = 5000;
            for (int i = 0; i < 5000; ++i) {
                int end = columnAt[std::size_t(i) + 1];
                if (end >= column) {
                    expected = column > end - 2 ? i + 1 : i;
                    break;
                }
            }
            EXPECT_EQ(view.CharAtColumn(line, column), expected) << column;
        }
    }
}

TEST_F(TextViewTest, ExpandTabsGivesTabsTheirWidthInTheWholeLine) {
    const char* chars = "ab\tc\td";
    std::string out = "junk";
    view.ExpandTabs(chars, 2, 3, out);
    EXPECT_EQ(out, "  c   ");
    view.ExpandTabs(chars, 0, 6, out);
    EXPECT_EQ(out, "ab  c   d");
    view.ExpandTabs(chars, 1, 0, out);
    EXPECT_EQ(out, "");
}

// --- caches

TEST_F(TextViewTest, WidestLineScansEveryLineOnceAndIsForgottenOnRangeChanges) {
    Load({"\t\t\t", "a\tb", "abcdef", "xy", "a"});
    EXPECT_EQ(view.WidestLine(), 12);
    EXPECT_EQ(view.Caches().WidthEntries(), 5);
    // The load found the widest line of one column a byte; of the others, only those that
    // could be wider even if they were all tabs are measured. Only the lines at the widest
    // are kept: the cache holds the lines drawn.
    EXPECT_EQ(view.CachedWidth(0), 12);
    for (int line : {1, 2, 3, 4}) EXPECT_EQ(view.CachedWidth(line), -1);

    int endLine, endChar;
    buffer.InsertString(nullptr, 3, 2, "\t\t12345", endLine, endChar);
    EXPECT_EQ(view.WidestLine(), 13);
}

// The widest line is kept up to date from the changed lines alone where it can be; after
// every change it must be what measuring every line gives, whichever line was widest.
TEST_F(TextViewTest, WidestLineAfterEachChangeIsTheWidestOfAllLines) {
    Load({"abc", "a\tbcdef", "", "abcdefgh", "ab\t\tc", "abcdefgh"});
    auto measured = [&] {
        int widest = 0;
        for (int line = 0; line < buffer.LineCount(); ++line)
            widest = std::max(widest, view.ColumnOf(line, buffer.LineLength(line)));
        return widest;
    };
    unsigned seed = 7;
    auto next = [&](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(bound));
    };
    const char* const pieces[] = {"x", "\t", "abcdefghijk", "\t\tz", "\r\nab"};
    int endLine, endChar;
    for (int step = 0; step < 400; ++step) {
        int line = next(buffer.LineCount());
        int length = buffer.LineLength(line);
        if (next(3) == 0 && length > 0) {
            // Shortening, often of a widest line; sometimes across a line break.
            int from = next(length);
            int toLine = next(8) == 0 && line + 1 < buffer.LineCount() ? line + 1 : line;
            int to = toLine == line ? from + 1 + next(length - from) : 0;
            buffer.DeleteRange(nullptr, line, from, toLine, to);
        } else {
            buffer.InsertString(nullptr, line, next(length + 1), pieces[next(5)], endLine, endChar);
        }
        // Lines that grow too wide are cut back, so shrinking gets its turn.
        if (buffer.LineLength(line) > 30) buffer.DeleteRange(nullptr, line, 0, line, 12);
        ASSERT_EQ(view.WidestLine(), measured()) << "step " << step;
    }
}

// The first widest line of a text as loaded comes from what the load found; it must be
// what measuring gives, and so must the widest after the widest lines shrink one by one
// (a count of lines at the widest that came out too high would keep the old width).
TEST_F(TextViewTest, WidestLineOfALoadedTextIsTheMeasuredOne) {
    const std::vector<std::vector<std::string>> texts = {
        {"abc", "abcdefgh", "ab", "abcdefgh"},
        {"abcdef", "\t\t\t", "a\tb", "xy"},
        {"\t\t", "abcdefgh", "a\tb\tc"},
        {"caf\xC3\xA9 au lait", "abcdefghijklm",
         "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87"
         "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD"},
        {"", "", ""},
    };
    auto measured = [&] {
        int widest = 0;
        for (int line = 0; line < buffer.LineCount(); ++line)
            widest = std::max(widest, view.ColumnOf(line, buffer.LineLength(line)));
        return widest;
    };
    for (const auto& lines : texts) {
        SCOPED_TRACE(lines[1]);
        Load(lines);
        ASSERT_EQ(view.WidestLine(), measured());
        for (int line = 0; line < buffer.LineCount(); ++line) {
            if (buffer.LineLength(line) == 0) continue;
            buffer.DeleteRange(nullptr, line, 0, line, 1);
            ASSERT_EQ(view.WidestLine(), measured()) << "line " << line << " shortened";
        }
    }
}

TEST_F(TextViewTest, ASingleLineChangeForgetsItsWidthAndTheCookiesFromItOn) {
    LoadWithBothCachesFilled();

    int endLine, endChar;
    buffer.InsertString(nullptr, 7, 0, "zz", endLine, endChar);

    EXPECT_EQ(view.CachedCookie(6), 7u);
    for (int line = 7; line < 20; ++line)
        EXPECT_EQ(view.CachedCookie(line), CTextView::kUnknownCookie);
    EXPECT_EQ(view.CachedWidth(7), -1);
    EXPECT_EQ(view.CachedWidth(6), 6);
    EXPECT_EQ(view.CachedWidth(8), 6);
}

TEST_F(TextViewTest, AddingLinesMovesWidthsWithTheirLinesAndForgetsCookiesBelowANewState) {
    LoadWithBothCachesFilled();

    int endLine, endChar;
    buffer.InsertString(nullptr, 5, 2, "\r\n\r\n", endLine, endChar);

    EXPECT_EQ(view.Caches().CookieEntries(), 22);
    EXPECT_EQ(view.Caches().WidthEntries(), 22);
    EXPECT_EQ(view.CachedCookie(4), 5u);
    // The changed lines are parsed at once; each line adds one to the state, so the
    // last of them ends in another state than the split line did, and the lines below
    // are forgotten.
    EXPECT_EQ(view.CachedCookie(7), 8u);
    EXPECT_EQ(view.CachedCookie(8), CTextView::kUnknownCookie);
    EXPECT_EQ(view.CachedWidth(4), 6);
    // The split line and the two it became are measured again; the lines below keep
    // their widths, two lines further down.
    for (int line = 5; line <= 7; ++line) EXPECT_EQ(view.CachedWidth(line), -1) << line;
    for (int line = 8; line < 22; ++line)
        EXPECT_EQ(view.CachedWidth(line), buffer.LineLength(line)) << line;

    view.parseCalls.clear();
    EXPECT_EQ(view.EndCookie(21), 22u);
    ASSERT_EQ(view.parseCalls.size(), 14u);
    EXPECT_EQ(view.parseCalls.front().line, 8);
    EXPECT_EQ(view.parseCalls.front().cookie, 8u);
}

TEST_F(TextViewTest, EndCookieParsesUnknownLinesOnceInOrderWithoutBlocks) {
    LoadNumbered(10);
    view.parser = [](std::uint32_t c, int line, TextBlock*, int&) { return c * 10 + line + 1; };
    EXPECT_EQ(view.EndCookie(-1), 0u);
    EXPECT_TRUE(view.parseCalls.empty());
    EXPECT_EQ(view.EndCookie(2), 123u);
    ASSERT_EQ(view.parseCalls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.parseCalls[i].line, i);
        EXPECT_FALSE(view.parseCalls[i].withBlocks);
    }
    EXPECT_EQ(view.parseCalls[2].cookie, 12u);
    view.EndCookie(1);
    view.EndCookie(2);
    EXPECT_EQ(view.parseCalls.size(), 3u) << "known entries are not parsed again";
}

TEST_F(TextViewTest, ConnectingAndReloadingStartAtTheTopWithNothingSelected) {
    LoadNumbered(100);
    view.OnVScroll(SB_THUMBTRACK, 40);
    Select(CPoint(1, 41), CPoint(3, 45));
    view.ShowInactiveSelection(true);

    buffer.LoadWholeText(nullptr, "fresh\r\ntext");

    EXPECT_EQ(view.TopLine(), 0);
    EXPECT_EQ(view.CursorPos(), CPoint(0, 0));
    EXPECT_EQ(view.AnchorPos(), CPoint(0, 0));
    EXPECT_FALSE(view.HasSelection());
    EXPECT_FALSE(view.SelectionPainted() && !view.IsFocused());
    EXPECT_EQ(view.Selection().IdealColumn(), -1);
    EXPECT_EQ(host.vert.max, 1);
}

TEST_F(TextViewTest, DisconnectingLeavesTheBufferAndDestroyingTheViewDoesToo) {
    Load({"abc"});
    view.OnDestroy();
    EXPECT_EQ(view.Buffer(), nullptr);
    EXPECT_FALSE(view.PreTranslateKey(VK_RIGHT, 0)) << "the key table is gone with the window";
    int endLine, endChar;
    buffer.InsertString(nullptr, 0, 0, "x", endLine, endChar);
    EXPECT_EQ(view.ViewLineCount(), 1);

    {
        RecordingHost otherHost;
        CTextView other(otherHost);
        other.ConnectBuffer(&buffer);
    }
    // The destroyed view must no longer be notified.
    buffer.InsertString(nullptr, 0, 0, "y", endLine, endChar);
    EXPECT_EQ(buffer.Line(0), "yxabc");
}

TEST_F(TextViewTest, InitialUpdateConnectsTheDefaultBuffer) {
    class DefaultBufferView : public CTextView {
    public:
        DefaultBufferView(WindowHost& h, CTextBuffer& b) : CTextView(h), own(b) {}
        CTextBuffer* DefaultBuffer() override { return &own; }
        CTextBuffer& own;
    };
    buffer.LoadWholeText(nullptr, "one\r\ntwo");
    DefaultBufferView v(host, buffer);
    v.OnCreate();
    v.OnInitialUpdate();
    EXPECT_EQ(v.Buffer(), &buffer);
    EXPECT_EQ(v.ViewLineCount(), 2);
}

}  // namespace
}  // namespace testing_host
