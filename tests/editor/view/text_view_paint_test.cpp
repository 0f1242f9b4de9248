// Text view painting: rows through the off-screen row, the margin, colour runs and the
// selection overlay.

#include <algorithm>
#include <functional>
#include <ostream>

#include "platform/system_colors.h"
#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

const COLORREF kWindow = GetSysColor(COLOR_WINDOW);
const COLORREF kWindowText = GetSysColor(COLOR_WINDOWTEXT);
const COLORREF kMargin = GetSysColor(COLOR_SCROLLBAR);
const COLORREF kSelBack = RGB(0, 0, 0);
const COLORREF kSelText = RGB(255, 255, 255);

class TextViewPaintTest : public TextViewTest {
protected:
    RecordingSurface window;

    void Paint() {
        window.ops.clear();
        view.OnDraw(window);
    }
    // Text drawn in a row, as (x, text, text colour, back colour).
    struct Piece {
        int x;
        std::string text;
        COLORREF fore, back;
        bool operator==(const Piece&) const = default;
        friend void PrintTo(const Piece& p, std::ostream* os) {
            *os << "{" << p.x << ", \"" << p.text << "\", " << std::hex << p.fore << ", " << p.back
                << std::dec << "}";
        }
    };
    std::vector<Piece> Pieces(int row) const {
        std::vector<Piece> out;
        for (const DrawOp& op : window.TextsInRow(row * 16))
            out.push_back({op.x, op.text, op.textColor, op.bkColor});
        return out;
    }
    // Fills of a row right of the margin, as (left, right, colour).
    struct Span {
        int left, right;
        COLORREF color;
        bool operator==(const Span&) const = default;
        friend void PrintTo(const Span& s, std::ostream* os) {
            *os << "{" << s.left << ".." << s.right << ", " << std::hex << s.color << std::dec
                << "}";
        }
    };
    std::vector<Span> TextFills(int row) const {
        std::vector<Span> out;
        for (const DrawOp& op : window.FillsInRow(row * 16))
            if (op.rect.left >= 20) out.push_back({op.rect.left, op.rect.right, op.color});
        return out;
    }
};

TEST_F(TextViewPaintTest, WithoutABufferEveryRowIsMarginAndWhiteSpace) {
    view.OnCreate();
    Paint();
    EXPECT_EQ(window.blits, 30);
    for (int row = 0; row < 30; ++row) {
        auto fills = window.FillsInRow(row * 16);
        ASSERT_EQ(fills.size(), 2u) << row;
        EXPECT_EQ(fills[0].rect, CRect(0, row * 16, 20, row * 16 + 16));
        EXPECT_EQ(fills[0].color, kMargin);
        EXPECT_EQ(fills[1].rect, CRect(20, row * 16, 340, row * 16 + 16));
        EXPECT_EQ(fills[1].color, kWindow);
    }
    EXPECT_TRUE(window.TextsInRow(0).empty());
}

TEST_F(TextViewPaintTest, APartlyCoveredLastRowIsPaintedWhole) {
    host.client = CRect(0, 0, 340, 16 * 3 + 5);
    Load({"a", "b", "c", "d", "e"});
    Paint();
    EXPECT_EQ(window.blits, 4);
    EXPECT_EQ(Pieces(3), (std::vector<Piece>{{20, "d", kWindowText, kWindow}}));
}

TEST_F(TextViewPaintTest, TheRowSurfaceIsMadeOnceAndRemadeAfterAResize) {
    Load({"abc"});
    Paint();
    Paint();
    EXPECT_EQ(window.createdCompatible, 1);
    EXPECT_EQ(window.FillsInRow(0).back().rect, CRect(44, 0, 340, 16))
        << "a row as wide as the window";
    view.OnSize();
    Paint();
    EXPECT_EQ(window.createdCompatible, 2);
}

TEST_F(TextViewPaintTest, WithoutAnOffscreenRowRowsArePaintedInPlace) {
    window.failCreateCompatible = true;
    Load({"one", "two"});
    Paint();
    EXPECT_EQ(window.blits, 0);
    EXPECT_EQ(Pieces(1), (std::vector<Piece>{{20, "two", kWindowText, kWindow}}));
    EXPECT_EQ(TextFills(1), (std::vector<Span>{{20 + 24, 340, kWindow}}));
}

TEST_F(TextViewPaintTest, RunsTakeTheirSlotsColourFontAndBackground) {
    Load({"abcdefgh"});
    view.boldSlots = {CTextView::CI_TAG};
    view.parser = [](std::uint32_t, int, TextBlock* blocks, int& count) {
        if (blocks) {
            blocks[count++] = {2, CTextView::CI_TAG};
            blocks[count++] = {5, CTextView::CI_COMMENT};
            blocks[count++] = {5, 8};  // the later of two blocks at one place wins
        }
        return 0u;
    };
    Paint();
    auto texts = window.TextsInRow(0);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "ab");
    EXPECT_EQ(texts[0].textColor, kWindowText);
    EXPECT_FALSE(static_cast<const FakeFont*>(texts[0].font)->Bold());
    EXPECT_EQ(texts[1].text, "cde");
    EXPECT_EQ(texts[1].x, 20 + 16);
    EXPECT_EQ(texts[1].textColor, RGB(0, 0, 255));
    EXPECT_TRUE(static_cast<const FakeFont*>(texts[1].font)->Bold());
    EXPECT_EQ(texts[2].text, "fgh");
    EXPECT_EQ(texts[2].textColor, RGB(255, 0, 0));
    for (const DrawOp& t : texts) {
        EXPECT_EQ(t.bkColor, kWindow);
        EXPECT_EQ(t.cellWidth, 8);
        EXPECT_EQ(t.rowHeight, 16);
        EXPECT_EQ(t.rect, CRect(20, 0, 340, 16));
    }
    EXPECT_EQ(TextFills(0), (std::vector<Span>{{20 + 64, 340, kWindow}}));
}

TEST_F(TextViewPaintTest, BlocksBeyondTheLineAreCutToIt) {
    Load({"abc"});
    view.parser = [](std::uint32_t, int, TextBlock* blocks, int& count) {
        if (blocks) {
            blocks[count++] = {1, CTextView::CI_TAG};
            blocks[count++] = {40, CTextView::CI_COMMENT};
        }
        return 0u;
    };
    Paint();
    auto pieces = Pieces(0);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].text, "bc");
}

TEST_F(TextViewPaintTest, TabsAreDrawnAsBlanksAndHorizontalScrollShiftsTheText) {
    Load({"a\tbcd", std::string(50, 'x')});
    Paint();
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{20, "a   bcd", kWindowText, kWindow}}));
    // Output stops a character after the one cut by the right edge: that one's glyph may
    // reach back into sight.
    EXPECT_EQ(Pieces(1)[0].text.size(), 42u);

    // Likewise the cell just left of the text area is drawn (clipped) with the rest.
    view.OnHScroll(SB_THUMBTRACK, 2);
    Paint();
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{12, "   bcd", kWindowText, kWindow}}));
}

TEST_F(TextViewPaintTest, ASelectedLineBreakShowsAsOneSelectedCell) {
    Load({"abcd", "efg"});
    Select(CPoint(2, 0), CPoint(0, 1));
    Paint();
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{20, "ab", kWindowText, kWindow},
                                             {36, "cd", kSelText, kSelBack}}));
    EXPECT_EQ(TextFills(0), (std::vector<Span>{{52, 60, kSelBack}, {60, 340, kWindow}}));
    EXPECT_EQ(Pieces(1), (std::vector<Piece>{{20, "efg", kWindowText, kWindow}}));
    EXPECT_EQ(TextFills(1), (std::vector<Span>{{44, 340, kWindow}}));
}

TEST_F(TextViewPaintTest, AnEmptyLineInsideTheSelectionShowsOneSelectedCell) {
    Load({"ab", "", "cd", ""});
    Select(CPoint(1, 2), CPoint(1, 0));
    Paint();
    EXPECT_EQ(TextFills(1), (std::vector<Span>{{20, 28, kSelBack}, {28, 340, kWindow}}));
    EXPECT_EQ(TextFills(3), (std::vector<Span>{{20, 340, kWindow}}));
    EXPECT_EQ(Pieces(2),
              (std::vector<Piece>{{20, "c", kSelText, kSelBack}, {28, "d", kWindowText, kWindow}}));
}

TEST_F(TextViewPaintTest, TheSelectionIsPaintedOnlyWithTheFocusOrWhenAskedTo) {
    Load({"abcd", "efg"});
    Select(CPoint(1, 0), CPoint(2, 1));
    host.ClearRecords();
    view.OnKillFocus();
    EXPECT_FALSE(host.caretShown);
    ASSERT_EQ(host.invalidations.size(), 1u);
    EXPECT_EQ(host.invalidations[0].rect, CRect(0, 0, 340, 32));
    Paint();
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{20, "abcd", kWindowText, kWindow}}));
    EXPECT_EQ(TextFills(0), (std::vector<Span>{{52, 340, kWindow}}));

    view.ShowInactiveSelection(true);
    Paint();
    EXPECT_EQ(Pieces(0)[1], (Piece{28, "bcd", kSelText, kSelBack}));

    view.ShowInactiveSelection(false);
    view.OnSetFocus();
    EXPECT_TRUE(host.caretShown);
    EXPECT_EQ(view.CursorPos(), CPoint(2, 1));
    Paint();
    EXPECT_EQ(Pieces(1)[0], (Piece{20, "ef", kSelText, kSelBack}));
}

TEST_F(TextViewPaintTest, TheMarginShowsTheFirstBookmarkFromOneToNineThenZero) {
    Load({"a", "b", "c", "d"});
    buffer.ChangeLineFlag(0, LN_BOOKMARK(3), true, true);
    buffer.ChangeLineFlag(1, LN_BOOKMARK(0), true, true);
    buffer.ChangeLineFlag(1, LN_BOOKMARK(9), true, true);
    buffer.ChangeLineFlag(2, LN_BOOKMARK(0), true, false);
    Paint();
    std::vector<std::pair<int, CRect>> images;
    for (const DrawOp& op : window.ops)
        if (op.kind == DrawOp::Image) images.emplace_back(op.image, op.rect);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0], std::make_pair(5, CRect(2, 0, 18, 16)));
    EXPECT_EQ(images[1].first, 11);
    EXPECT_EQ(images[2], std::make_pair(12, CRect(2, 32, 18, 48)));
}

TEST_F(TextViewPaintTest, AMissingIconStripIsAskedForOnlyOnce) {
    host.haveImages = false;
    Load({"a", "b"});
    buffer.ChangeLineFlag(0, LN_BOOKMARK(1), true, true);
    buffer.ChangeLineFlag(1, LN_BOOKMARK(2), true, true);
    Paint();
    Paint();
    EXPECT_EQ(host.imageLoads, 1);
    for (const DrawOp& op : window.ops) EXPECT_NE(op.kind, DrawOp::Image);
}

// Painting a line far down parses every line above it once for its cookie, and then
// only the drawn lines with their blocks.
TEST_F(TextViewPaintTest, TheFirstPaintFarDownWalksTheCookiesOnce) {
    LoadNumbered(600);
    view.OnVScroll(SB_THUMBTRACK, 500);
    view.parser = [](std::uint32_t cookie, int, TextBlock*, int&) { return cookie + 1; };
    Paint();

    const auto& calls = view.parseCalls;
    ASSERT_EQ(calls.size(), 500u + 30u);
    for (int line = 0; line < 500; ++line) {
        EXPECT_EQ(calls[line].line, line);
        EXPECT_FALSE(calls[line].withBlocks);
        EXPECT_EQ(calls[line].cookie, std::uint32_t(line));
    }
    for (int row = 0; row < 30; ++row) {
        EXPECT_EQ(calls[500 + row].line, 500 + row);
        EXPECT_TRUE(calls[500 + row].withBlocks);
        EXPECT_EQ(calls[500 + row].cookie, std::uint32_t(500 + row));
    }
    EXPECT_EQ(view.CachedCookie(529), 530u);

    view.parseCalls.clear();
    Paint();
    ASSERT_EQ(view.parseCalls.size(), 30u);
    EXPECT_TRUE(view.parseCalls[0].withBlocks && view.parseCalls[0].line == 500);

    int endLine, endChar;
    buffer.InsertString(nullptr, 10, 0, "x", endLine, endChar);
    view.parseCalls.clear();
    Paint();
    ASSERT_EQ(view.parseCalls.size(), 490u + 30u);
    EXPECT_EQ(view.parseCalls[0].line, 10);
    EXPECT_FALSE(view.parseCalls[0].withBlocks);
}

// Runs of four characters in turning slots on a line scrolled right: the runs cut by the
// left edge (here inside a tab) and the right edge are drawn as a whole paint draws them.
TEST_F(TextViewPaintTest, ALineScrolledFarRightShowsJustTheCellsInSight) {
    std::string line;
    for (int i = 0; i < 400; ++i) line += char('a' + i % 26);
    line[9] = '\t';  // columns 9 to 11, across the left edge at column 10
    Load({line});
    const int slots[] = {CTextView::CI_TAG, CTextView::CI_COMMENT, 8};
    view.parser = [&](std::uint32_t, int, TextBlock* blocks, int& count) {
        if (blocks)
            for (int at = 4; at < 400; at += 4) blocks[count++] = {at, slots[at / 4 % 3]};
        return 0u;
    };
    view.OnHScroll(SB_THUMBTRACK, 10);
    ASSERT_EQ(view.FirstColumn(), 10);
    Paint();

    // The same from a plain model: each run's cells after tab expansion, from column 9
    // (the cell next to the left edge) on, for the runs that start left of the right
    // edge; a run's output stops two cells past the edge.
    std::vector<Piece> expected;
    int column = 0;
    for (int at = 0; at < 400 && 20 + (column - 10) * 8 < 340; at += 4) {
        int runStart = column;
        std::string cells;
        for (int i = at; i < at + 4; ++i) {
            int width = line[i] == '\t' ? 4 - column % 4 : 1;
            cells += line[i] == '\t' ? std::string(width, ' ') : std::string(1, line[i]);
            column += width;
        }
        int first = std::max(runStart, 9);
        int last = std::min(column, 10 + (340 - 20) / 8 + 2);
        if (last > first) {
            COLORREF fore = at == 0 ? kWindowText : view.ColorOf(slots[at / 4 % 3]);
            expected.push_back({20 + (first - 10) * 8, cells.substr(first - runStart, last - first),
                                fore, kWindow});
        }
    }
    ASSERT_EQ(expected.front().text, "   kl");
    EXPECT_EQ(Pieces(0), expected);
}

TEST_F(TextViewPaintTest, APaintOfSomeRowsDrawsThoseAndParsesNoOtherRowAgain) {
    LoadNumbered(60);
    Paint();
    window.ops.clear();
    window.blits = 0;
    view.parseCalls.clear();
    const CRect rows3and4(30, 3 * 16 + 5, 60, 4 * 16 + 1);
    view.OnDraw(window, &rows3and4);
    EXPECT_EQ(window.blits, 2);
    EXPECT_EQ(Pieces(3), (std::vector<Piece>{{20, "line 3", kWindowText, kWindow}}));
    EXPECT_EQ(Pieces(4), (std::vector<Piece>{{20, "line 4", kWindowText, kWindow}}));
    EXPECT_TRUE(Pieces(2).empty());
    EXPECT_TRUE(Pieces(5).empty());
    ASSERT_EQ(view.parseCalls.size(), 2u);
    EXPECT_EQ(view.parseCalls[0].line, 3);
    EXPECT_EQ(view.parseCalls[1].line, 4);
}

// A scroll by one column uncovers a strip: the rows are drawn only there, with a cell
// to spare on each side for glyphs that reach over, and the whole row is still parsed.
TEST_F(TextViewPaintTest, APaintOfANarrowStripDrawsOnlyTheCellsItMeets) {
    Load({"abcdefghijklmnopqrstuvwxyz", "short"});
    Paint();
    window.ops.clear();
    view.parseCalls.clear();
    const CRect strip(60, 0, 68, 32);  // cell 5 of rows 0 and 1
    view.OnDraw(window, &strip);
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{52, "efgh", kWindowText, kWindow}}));
    // The short line ends just before the strip: only its last glyph may reach in.
    EXPECT_EQ(Pieces(1), (std::vector<Piece>{{52, "t", kWindowText, kWindow}}));
    ASSERT_EQ(view.parseCalls.size(), 2u);
    EXPECT_EQ(view.parseCalls[0].shown.begin, 0);
}

// The rows of the window that a paint does not draw still feed the cookies of the rows
// below, so their cookies come out as after a paint of the whole window.
TEST_F(TextViewPaintTest, APaintOfSomeRowsLeavesTheCookiesAsAWholePaint) {
    struct Case {
        const char* name;
        std::function<void()> before;  // what happens before the last paint
        CRect clip;                    // the area of the last paint
    };
    const std::vector<Case> cases = {
        {"cookie-only entries in sight", [&] { view.EndCookie(40); },
         CRect(30, 3 * 16 + 5, 60, 4 * 16 + 1)},
        {"a newly drawn line changes the cookie the next one was drawn from",
         [&] {
             view.EndCookie(40);
             view.OnVScroll(SB_THUMBTRACK, 10);
             view.OnDraw(window);
             view.OnVScroll(SB_LINEUP, 0);
         },
         CRect(20, 0, 340, 16)},
        {"an edit above the area",
         [&] {
             view.OnDraw(window);
             int endLine, endChar;
             buffer.InsertString(nullptr, 7, 0, "x", endLine, endChar);
         },
         CRect(20, 10 * 16, 22, 11 * 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> whole, part;
        for (bool clipped : {false, true}) {
            LoadNumbered(60);
            // Like the HTML parser, drawing tracks more than the cookie-only pass does.
            view.parser = [](std::uint32_t cookie, int, TextBlock* blocks, int&) {
                return cookie + (blocks ? 2 : 1);
            };
            c.before();
            view.OnDraw(window, clipped ? &c.clip : nullptr);
            std::vector<std::uint32_t>& cookies = clipped ? part : whole;
            for (int line = 0; line < 60; ++line) cookies.push_back(view.CachedCookie(line));
        }
        EXPECT_EQ(part, whole);
    }
}

// Typing seldom changes the parse state a line ends in. While it stays, only the changed
// row is repainted and the cookies below are kept; when it changes, everything from the
// line on is forgotten and repainted.
TEST_F(TextViewPaintTest, AnEditRepaintsTheRowsBelowOnlyWhenTheLinesEndCookieChanges) {
    LoadNumbered(60);
    // Each 'x' changes the state the line ends in.
    view.parser = [&](std::uint32_t cookie, int line, TextBlock*, int&) {
        std::string_view text(buffer.LineText(line), std::size_t(buffer.LineLength(line)));
        return cookie + std::uint32_t(std::count(text.begin(), text.end(), 'x'));
    };
    Paint();
    int endLine, endChar;

    host.invalidations.clear();
    buffer.InsertString(nullptr, 5, 0, "y", endLine, endChar);
    ASSERT_EQ(host.invalidations.size(), 1u);
    EXPECT_EQ(host.invalidations[0].rect, CRect(0, 5 * 16, 340, 6 * 16));
    EXPECT_EQ(view.CachedCookie(29), 0u);

    host.invalidations.clear();
    buffer.InsertString(nullptr, 5, 0, "x", endLine, endChar);
    ASSERT_EQ(host.invalidations.size(), 1u);
    EXPECT_EQ(host.invalidations[0].rect, CRect(0, 5 * 16, 340, 480));
    EXPECT_EQ(view.CachedCookie(5), CTextView::kUnknownCookie);
    Paint();
    EXPECT_EQ(view.CachedCookie(29), 1u);
}

// The parser is told which characters of a line the window shows, so that on a long
// line it can leave the rest of the runs out.
TEST_F(TextViewPaintTest, TheParserIsToldWhichCharactersTheWindowShows) {
    Load({std::string(100, 'a')});
    view.OnHScroll(SB_THUMBTRACK, 10);
    view.parseCalls.clear();
    Paint();
    ASSERT_EQ(view.parseCalls.size(), 1u);
    const auto& shown = view.parseCalls[0].shown;
    EXPECT_EQ(shown.begin, 9) << "the cell left of the window is drawn too, clipped";
    // 320 pixels of 8-pixel cells: 40 columns and a part of one more.
    EXPECT_GE(shown.end, 51);
    EXPECT_LE(shown.end, 100);
}

TEST_F(TextViewPaintTest, TheParserGetsRoomForThreeBlocksPerCharacter) {
    Load({"abcd"});
    view.parser = [](std::uint32_t, int, TextBlock* blocks, int& count) {
        EXPECT_EQ(count, 0);
        if (blocks)
            for (int i = 0; i < 12; ++i) blocks[count++] = {i / 3, i % 3 == 2 ? 6 : 2};
        return 0u;
    };
    Paint();
    auto pieces = Pieces(0);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[3], (Piece{44, "d", RGB(0, 0, 255), kWindow}));
}

}  // namespace
}  // namespace testing_host
