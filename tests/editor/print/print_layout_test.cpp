#include "editor/print/print_layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/memory_profile.h"
#include "support/recording_host.h"

using testing_host::DrawOp;
using testing_host::RecordingSurface;

namespace {

// A page of 800 by 1000 pixels at 254 dots per inch: the default margins of 10 mm are
// 100 pixels, the recording surface's rows are 14 pixels, and the footer band takes 21.
// That leaves a text rectangle of 600 by 779 pixels: 75 bytes a row, 55 rows a page.
const CRect kPage(0, 0, 800, 1000);
const CSize kDpi(254, 254);
constexpr int kRowsPerPage = 55;
constexpr int kBytesPerRow = 75;

struct Document {
    std::vector<std::string> lines;
    Document& Add(int count, const std::string& line) {
        lines.insert(lines.end(), std::size_t(count), line);
        return *this;
    }
    CPrintLayout::LineText Text() const {
        return [this](int i) { return lines[std::size_t(i)]; };
    }
    int Count() const { return int(lines.size()); }
};

std::string Rows(int rows) { return std::string(std::size_t(rows * kBytesPerRow), 'w'); }

struct PaginationCase {
    const char* name;
    Document doc;
    std::vector<PageStart> expected;
};

std::vector<PageStart> EveryPageOfShortLines(int pages) {
    std::vector<PageStart> starts;
    for (int p = 0; p < pages; ++p) starts.push_back({p * kRowsPerPage, 0});
    return starts;
}

TEST(PrintLayoutTest, SplitsLinesIntoPages) {
    const PaginationCase cases[] = {
        {"one line", Document().Add(1, "hello"), {{0, 0}}},
        {"an exact fit stays on its page", Document().Add(kRowsPerPage, "x"), {{0, 0}}},
        {"one more line starts a page",
         Document().Add(kRowsPerPage + 1, "x"),
         {{0, 0}, {kRowsPerPage, 0}}},
        {"empty lines take a row",
         Document().Add(kRowsPerPage + 1, ""),
         {{0, 0}, {kRowsPerPage, 0}}},
        {"a wrapped line counts all its rows and is not split",
         Document().Add(kRowsPerPage - 1, "x").Add(1, Rows(2)),
         {{0, 0}, {kRowsPerPage - 1, 0}}},
        {"a line taller than a page goes on over the next pages",
         Document().Add(3, "x").Add(1, Rows(2 * kRowsPerPage + 4)).Add(1, "after"),
         {{0, 0}, {3, 0}, {3, kRowsPerPage}, {3, 2 * kRowsPerPage}}},
        {"over 32 pages keep every start", Document().Add(40 * kRowsPerPage + 1, "x"),
         EveryPageOfShortLines(41)},
    };
    for (const PaginationCase& c : cases) {
        RecordingSurface dc;
        CPrintLayout layout;
        layout.LayoutPages(dc, kPage, kDpi, PageMargins{}, c.doc.Count(), c.doc.Text());
        EXPECT_EQ(layout.PageStarts(), c.expected) << c.name;
    }
}

TEST(PrintLayoutTest, TheFooterBandStaysInsideTheBottomMargin) {
    RecordingSurface dc;
    CPrintLayout layout;
    Document doc = Document().Add(1, "hello");
    layout.LayoutPages(dc, kPage, kDpi, PageMargins{}, doc.Count(), doc.Text());
    EXPECT_EQ(layout.TextRect(), CRect(100, 100, 700, 879));
    layout.PrintPage(dc, 1, doc.Text());
    ASSERT_EQ(dc.ops.size(), 2u);
    const DrawOp& footer = dc.ops[0];
    EXPECT_EQ(footer.text, "Page 1/1");
    EXPECT_EQ(footer.format, unsigned(DT_SINGLELINE | DT_CENTER | DT_BOTTOM | DT_NOPREFIX));
    EXPECT_EQ(footer.layout, CRect(100, 879, 700, 900));
    const DrawOp& body = dc.ops[1];
    EXPECT_EQ(body.text, "hello");
    EXPECT_EQ(body.format, unsigned(DT_WORDBREAK | DT_NOPREFIX));
    EXPECT_EQ(body.rect, CRect(100, 100, 700, 114));
}

TEST(PrintLayoutTest, AContinuedLineIsDrawnMovedUpAndClippedToItsRows) {
    Document doc = Document().Add(1, Rows(kRowsPerPage + 2)).Add(1, "next");
    RecordingSurface dc;
    CPrintLayout layout;
    layout.LayoutPages(dc, kPage, kDpi, PageMargins{}, doc.Count(), doc.Text());
    ASSERT_EQ(layout.PageCount(), 2);

    layout.PrintPage(dc, 2, doc.Text());
    ASSERT_EQ(dc.ops.size(), 3u);
    EXPECT_EQ(dc.ops[0].text, "Page 2/2");
    EXPECT_EQ(dc.ops[1].layout.top, 100 - kRowsPerPage * 14);
    EXPECT_EQ(dc.ops[1].rect, CRect(100, 100, 700, 128));
    EXPECT_EQ(dc.ops[2].text, "next");
    EXPECT_EQ(dc.ops[2].rect.top, 128);

    dc.ops.clear();
    layout.PrintPage(dc, 3, doc.Text());
    EXPECT_TRUE(dc.ops.empty()) << "a page beyond the count prints nothing";
}

TEST(PrintLayoutTest, EachJobUsesTheMarginsOfItsTime) {
    Document doc = Document().Add(100, "x");
    RecordingSurface dc;
    CPrintLayout layout;
    layout.LayoutPages(dc, kPage, kDpi, PageMargins{}, doc.Count(), doc.Text());
    EXPECT_EQ(layout.PageCount(), 2);
    layout.LayoutPages(dc, kPage, kDpi, PageMargins{1000, 3000, 1000, 3000}, doc.Count(),
                       doc.Text());
    EXPECT_EQ(layout.TextRect(), CRect(100, 300, 700, 679));
    EXPECT_EQ(layout.PageCount(), 4);  // 27 rows a page
    EXPECT_EQ(layout.PageStarts()[1], (PageStart{27, 0}));
}

TEST(PrintLayoutTest, MarginsThatLeaveNoRoomAreShrunk) {
    const struct {
        const char* name;
        PageMargins margins;
        CRect expected;
        CSize dpi = kDpi;
    } cases[] = {
        {"too wide and too tall",
         {6000, 9000, 6000, 9000},
         CRect(360, 482, 440, 496)},  // a tenth of the width, one row above the footer
        {"negative", {-500, -500, -500, -500}, CRect(0, 0, 800, 979)},
        // More pixels than an int holds: the right margin keeps nearly all of the room.
        {"beyond an int in pixels",
         {1000, 1000, INT_MAX, 1000},
         CRect(0, 100, 80, 879),
         CSize(5080, 254)},
    };
    for (const auto& c : cases) {
        RecordingSurface dc;
        CPrintLayout layout;
        Document doc = Document().Add(1, "x");
        layout.LayoutPages(dc, kPage, c.dpi, c.margins, doc.Count(), doc.Text());
        EXPECT_EQ(layout.TextRect(), c.expected) << c.name;
    }
}

TEST(PrintLayoutTest, MarginsLiveInTheSettings) {
    MemoryProfile profile;
    EXPECT_EQ(ReadPageMargins(profile), PageMargins{});
    const PageMargins set{500, 1500, 2000, 2500};
    WritePageMargins(profile, set);
    EXPECT_EQ(ReadPageMargins(profile), set);
    EXPECT_EQ(profile.GetInt("Editor\\PageSetup", "TopMargin", 0), 1500);
}

TEST(PrintLayoutTest, ThePrintFontIsHalfTheScreenSizeAtThePrintersResolution) {
    const struct {
        const char* name;
        int height, width, screenHeight;
        int expectedHeight, expectedWidth;
    } cases[] = {
        {"a set height", -12, 0, 15, -38, 0},  // -12 * 600 / 192, rounded away
        {"a set width", -12, 7, 15, -38, 22},
        {"the default size", 0, 0, 16, -50, 0},  // the screen font's real height
    };
    for (const auto& c : cases) {
        LOGFONTA screen{};
        screen.lfHeight = c.height;
        screen.lfWidth = c.width;
        screen.lfWeight = FW_BOLD;
        const LOGFONTA lf = PrintFontFor(screen, c.screenHeight, CSize(96, 96), CSize(600, 600));
        EXPECT_EQ(lf.lfHeight, c.expectedHeight) << c.name;
        EXPECT_EQ(lf.lfWidth, c.expectedWidth) << c.name;
        EXPECT_EQ(lf.lfWeight, FW_NORMAL) << c.name;
    }
}

}  // namespace
