// Line widths move with their lines when lines come and go: what the cache keeps after
// any run of edits is what measuring afresh gives, and so is the widest line.
#include <random>

#include "support/text_view_fixture.h"

namespace testing_host {
namespace {

class LineCachesTest : public TextViewTest {};

TEST_F(LineCachesTest, WidthsKeptThroughInsertsAndDeletesMatchAFreshMeasure) {
    std::mt19937 random(11);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const char* pieces[] = {"a", "\t", "bcdef", "\r\n", "\n", "ghijklmnopq", "\t\t"};
    std::string text;
    for (int i = 0; i < 200; ++i) text += pieces[pick(7)];
    buffer.LoadWholeText(nullptr, text);
    view.OnCreate();
    view.ConnectBuffer(&buffer);
    CLineCaches& caches = view.Caches();

    for (int step = 0; step < 400; ++step) {
        caches.WidestLine();  // every width known, the summary made
        const int lines = buffer.LineCount();
        const int y = pick(lines);
        const int x = pick(buffer.LineLength(y) + 1);
        if (pick(2) == 0) {
            std::string piece;
            for (int i = 1 + pick(4); i > 0; --i) piece += pieces[pick(7)];
            // Now and then a paste of many lines, one of them perhaps the widest.
            if (pick(8) == 0) {
                const int wide = pick(100);
                for (int i = 0; i < 70 + pick(40); ++i) {
                    for (int k = i == wide ? 400 : 1 + pick(3); k > 0; --k)
                        piece += pieces[pick(7) % 3];
                    piece += "\n";
                }
            }
            int endLine = 0, endChar = 0;
            buffer.InsertString(nullptr, y, x, piece, endLine, endChar);
        } else {
            const int y2 = std::min(lines - 1, y + pick(4));
            const int x2 =
                y2 == y ? x + pick(buffer.LineLength(y) - x + 1) : pick(buffer.LineLength(y2) + 1);
            buffer.DeleteRange(nullptr, y, x, y2, x2);
        }
        SCOPED_TRACE(step);
        ProbeView fresh(host, view.coloring);
        fresh.OnCreate();
        fresh.ConnectBuffer(&buffer);
        ASSERT_EQ(caches.WidthEntries(), buffer.LineCount());
        for (int line = 0; line < buffer.LineCount(); ++line) {
            const int kept = caches.CachedWidth(line);
            if (kept >= 0) {
                ASSERT_EQ(kept, fresh.Caches().LineWidth(line)) << "line " << line;
            }
        }
        ASSERT_EQ(caches.WidestLine(), fresh.Caches().WidestLine());
        fresh.DisconnectBuffer();
    }
}

// A huge text just loaded keeps no width for each of its lines: the widest line comes from
// what the load found, and only the lines measured take room in the cache. Lines added by
// the thousand take none either.
TEST_F(LineCachesTest, ALoadedTextKeepsWidthsOfTheLinesMeasuredOnly) {
    std::string text;
    for (int i = 0; i < 200'000; ++i) text += i % 50'000 == 7 ? "a\tb<p>\n" : "<p>abc</p>\n";
    buffer.LoadWholeText(nullptr, text);
    view.OnCreate();
    view.ConnectBuffer(&buffer);
    CLineCaches& caches = view.Caches();
    EXPECT_EQ(caches.WidestLine(), 10);
    EXPECT_EQ(caches.WidthEntries(), buffer.LineCount());
    EXPECT_EQ(caches.LineWidth(150'007), 8);
    // The parse state keeps an entry a line; the widths must add less than a tenth of that.
    const auto widthBytes = [&] {
        return caches.Bytes() - std::size_t(caches.CookieEntries()) * sizeof(std::uint32_t);
    };
    const std::size_t perLine = sizeof(int) * std::size_t(buffer.LineCount());
    EXPECT_LT(widthBytes(), perLine / 10);
    int endLine = 0, endChar = 0;
    ASSERT_TRUE(
        buffer.InsertString(nullptr, 100'000, 0, std::string(50'000, '\n'), endLine, endChar));
    EXPECT_EQ(caches.WidthEntries(), buffer.LineCount());
    EXPECT_EQ(caches.LineWidth(200'007), 8);
    EXPECT_EQ(caches.WidestLine(), 10);
    EXPECT_LT(widthBytes(), perLine / 10);
}

// The window's initial update after the file was read connects the view to the buffer it
// follows already: the view's place is reset, but nothing known of the lines is measured
// again.
TEST_F(LineCachesTest, ConnectingToTheSameBufferAgainKeepsTheWidths) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += std::string(std::size_t(i % 40), 'x') + "\t<p>\n";
    buffer.LoadWholeText(nullptr, text);
    view.OnCreate();
    view.ConnectBuffer(&buffer);
    CLineCaches& caches = view.Caches();
    const int widest = caches.WidestLine();
    int endLine = 0, endChar = 0;
    ASSERT_TRUE(buffer.InsertString(nullptr, 5, 0, std::string(20, '\t'), endLine, endChar));
    view.PlaceCursor(CPoint(3, 200));
    // The widest lines (39, 79, ...) were measured.
    const int known = caches.CachedWidth(239);
    ASSERT_GE(known, 0);
    view.ConnectBuffer(&buffer);
    EXPECT_EQ(view.CursorPos(), CPoint(0, 0));
    EXPECT_EQ(view.TopLine(), 0);
    EXPECT_EQ(caches.CachedWidth(239), known) << "kept, not forgotten";
    EXPECT_EQ(known, caches.LineWidth(239));
    ProbeView fresh(host, view.coloring);
    fresh.OnCreate();
    fresh.ConnectBuffer(&buffer);
    EXPECT_EQ(caches.WidestLine(), fresh.Caches().WidestLine());
    EXPECT_GT(caches.WidestLine(), widest);
    fresh.DisconnectBuffer();
}

}  // namespace
}  // namespace testing_host
