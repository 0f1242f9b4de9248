// Text view painting: rows through the off-screen row, the margin, colour runs and the
// selection overlay.

#include <ostream>

#include "platform/system_colors.h"
#include "text_view_fixture.h"

namespace testing_host {
namespace {

// Paints a text view onto a recording surface and checks the drawing operations that come back. A
// test loads lines through the fixture, sets selection, scroll position, focus or a substitute
// parser, calls Paint, and then reads the result one row at a time as text pieces, fills or
// images. Rows are 16 pixels high, cells 8 wide, and text starts at x 20, right of the margin, so
// the expected coordinates follow from column and row. The tests on parsing read the calls logged
// by the view instead of the surface.
const COLORREF kWindow = GetSysColor(COLOR_WINDOW);
const COLORREF kWindowText = GetSysColor(COLOR_WINDOWTEXT);
const COLORREF kMargin = GetSysColor(COLOR_SCROLLBAR);
// Selected cells are expected in these fixed colours, while the three above follow the system's
// settings.
const COLORREF kSelBack = RGB(0, 0, 0);
const COLORREF kSelText = RGB(255, 255, 255);

class TextViewPaintTest : public TextViewTest {
protected:
    RecordingSurface window;

    // Only the operations are emptied, so a check sees the last paint alone. Counters such as
    // createdCompatible run on over several paints, which the test of the row surface relies on.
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
    // The row counts from the top of the window, not of the text: after scrolling, row 0 is the
    // view's top line.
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
    // A fill counts as text area from x 20 on, so the margin's own fill, which starts at 0, is
    // left out.
    std::vector<Span> TextFills(int row) const {
        std::vector<Span> out;
        for (const DrawOp& op : window.FillsInRow(row * 16))
            if (op.rect.left >= 20) out.push_back({op.rect.left, op.rect.right, op.color});
        return out;
    }
};

// The view is created but never connected to a buffer, so Load is not used here.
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
    // 53 pixels hold three whole rows and 5 pixels of a fourth, so four rows are painted and "e"
    // is not.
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
    EXPECT_EQ(view.lineCache->Size(), CSize(340, 16));
    // OnSize alone is enough to have the surface made again: the client area has the same size as
    // before.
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
    // "two" covers three cells, 24 pixels, and the rest of the row is filled from x 44.
    EXPECT_EQ(TextFills(1), (std::vector<Span>{{20 + 24, 340, kWindow}}));
}

TEST_F(TextViewPaintTest, RunsTakeTheirSlotsColourFontAndBackground) {
    Load({"abcdefgh"});
    view.boldSlots = {CTextView::CI_TAG};
    // A block gives a start column and a colour slot, and holds until the next block. Text before
    // the first block has the normal colour, so the runs are "ab", "cde" and "fgh". The block
    // array is null when only the line's closing cookie is wanted, hence the test before writing.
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
        // Each run is recorded with the text area of the whole row; only x tells where the run
        // itself begins.
        EXPECT_EQ(t.rect, CRect(20, 0, 340, 16));
    }
    EXPECT_EQ(TextFills(0), (std::vector<Span>{{20 + 64, 340, kWindow}}));
}

TEST_F(TextViewPaintTest, BlocksBeyondTheLineAreCutToIt) {
    Load({"abc"});
    view.parser = [](std::uint32_t, int, TextBlock* blocks, int& count) {
        if (blocks) {
            blocks[count++] = {1, CTextView::CI_TAG};
            // Column 40 lies past the three characters, so this block yields no piece and the one
            // before it runs to the line's end.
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
    // The tab after "a" reaches to column 4 and becomes three blanks. The second line, 50
    // characters against 40 visible columns, gives the view something to scroll to.
    Load({"a\tbcd", std::string(50, 'x')});
    Paint();
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{20, "a   bcd", kWindowText, kWindow}}));
    // Output stops after the first character that is cut by the right edge.
    EXPECT_EQ(Pieces(1)[0].text.size(), 41u);

    view.OnHScroll(SB_THUMBTRACK, 2);
    Paint();
    // Two columns are scrolled off, the "a" and the tab's first blank, so two blanks remain before
    // "bcd".
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{20, "  bcd", kWindowText, kWindow}}));
}

TEST_F(TextViewPaintTest, ASelectedLineBreakShowsAsOneSelectedCell) {
    Load({"abcd", "efg"});
    Select(CPoint(2, 0), CPoint(0, 1));
    Paint();
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{20, "ab", kWindowText, kWindow},
                                             {36, "cd", kSelText, kSelBack}}));
    // "cd" ends at 20 + 4 * 8 = 52, and the line break takes the next cell, 52 to 60. The
    // selection ends at column 0 of the second line, so nothing is marked there.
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
    // Drops the invalidations that selecting caused, so that the one counted below comes from
    // losing the focus. It covers the two selected lines, 2 * 16 = 32 pixels.
    host.ClearRecords();
    view.OnKillFocus();
    EXPECT_FALSE(host.caretShown);
    ASSERT_EQ(host.invalidations.size(), 1u);
    EXPECT_EQ(host.invalidations[0].rect, CRect(0, 0, 340, 32));
    Paint();
    EXPECT_EQ(Pieces(0), (std::vector<Piece>{{20, "abcd", kWindowText, kWindow}}));
    EXPECT_EQ(TextFills(0), (std::vector<Span>{{52, 340, kWindow}}));

    view.showInactiveSelection = true;
    Paint();
    EXPECT_EQ(Pieces(0)[1], (Piece{28, "bcd", kSelText, kSelBack}));

    // Switched off again, so that the selection painted below is due to the focus alone.
    view.showInactiveSelection = false;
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
    // Two marked lines painted twice would give four occasions to load the strip; the failure of
    // the first is remembered.
    EXPECT_EQ(host.imageLoads, 1);
    for (const DrawOp& op : window.ops) EXPECT_NE(op.kind, DrawOp::Image);
}

// Painting a line far down parses every line above it once for its cookie, and then
// only the drawn lines with their blocks.
TEST_F(TextViewPaintTest, TheFirstPaintFarDownWalksTheCookiesOnce) {
    LoadNumbered(600);
    view.OnVScroll(SB_THUMBTRACK, 500);
    // Each line adds one to the cookie, so line n starts with cookie n and a skipped or repeated
    // line would show in the numbers.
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
    // Parsing a line to draw it also stores its closing cookie, so the next paint need not walk
    // any line again.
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

TEST_F(TextViewPaintTest, TheParserGetsRoomForThreeBlocksPerCharacter) {
    Load({"abcd"});
    // Four characters allow twelve blocks, three at each column. The last of each three has slot 6
    // and wins, so every character is a piece of its own in that slot's colour; neighbours of
    // equal colour are not joined. The count must arrive as zero in the calls without blocks too.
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
