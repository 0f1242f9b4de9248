// Printed pages of random documents: line counts and lengths, page sizes (tiny ones too),
// margins from anything the settings may hold, resolutions and fonts. A surface of our own
// wraps a line every `perRow` bytes and records what each page draws. Against a plain
// model that fills pages row by row: the page starts and count are the model's, every row
// of every line is drawn on exactly one page, once, in order, wholly inside the text
// rectangle and at its row's place; nothing is lost at page boundaries; and the footer
// says "Page n/m".
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/print/print_layout.h"
#include "platform/surface.h"

namespace {

std::string steps;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "print pagination: %s\nsteps: %s\n", what.c_str(), steps.c_str());
    std::abort();
}

std::string RectText(const CRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// Each line's text starts with its number, so that a drawn text tells its line.
std::string LineTextOf(int line, int length) {
    if (length == 0) return "";
    std::string text = std::to_string(line) + ":";
    while (int(text.size()) < length) text += text.size() % 7 == 6 ? ' ' : 'w';
    return text;
}

int LineOf(std::string_view text) {
    return std::atoi(std::string(text.substr(0, text.find(':'))).c_str());
}

struct DrawnRow {
    int line;
    int row;
    int top;
};

// Rows `rowHeight` pixels apart, `charWidth` pixels a byte, broken anywhere.
class PageSurface : public Surface {
public:
    PageSurface(int charWidth, int rowHeight) : charWidth(charWidth), rowHeight(rowHeight) {}

    int charWidth;
    int rowHeight;
    std::vector<DrawnRow> rows;
    std::vector<std::string> footers;
    CRect textRect;

    int RowsOf(int width, std::string_view text) const {
        if (text.empty()) return 0;
        const int perRow = std::max(1, width / std::max(1, charWidth));
        return int((text.size() + std::size_t(perRow) - 1) / std::size_t(perRow));
    }

    void FillSolidRect(const CRect&, COLORREF) override {}
    void SetTextColor(COLORREF) override {}
    void SetBkColor(COLORREF) override {}
    COLORREF GetTextColor() const override { return 0; }
    COLORREF GetBkColor() const override { return 0; }
    Font* SelectFont(Font* font) override { return font; }
    void DrawCellText(int, int, int, int, std::u32string_view, const CRect&) override {
        Fail("cells drawn on a page");
    }
    CSize TextExtent(std::u32string_view text) override {
        return CSize(charWidth * int(text.size()), rowHeight);
    }
    void DrawImage(const ImageList&, int, int, int) override { Fail("an image on a page"); }
    int DrawWrappedText(const CRect& rect, std::string_view text, unsigned format,
                        const CRect& clip) override {
        if (format & DT_SINGLELINE) {
            footers.emplace_back(text);
            return rowHeight;
        }
        if (text.empty()) Fail("an empty line drawn");
        const int line = LineOf(text);
        const int count = RowsOf(rect.Width(), text);
        if (clip.top < textRect.top || clip.bottom > textRect.bottom || clip.left < textRect.left ||
            clip.right > textRect.right)
            Fail("line " + std::to_string(line) + " clipped to " + RectText(clip) +
                 ", outside the text rectangle " + RectText(textRect));
        // Only the rows near the clip can show (a continued line is drawn whole each page).
        const int first = std::max(0, (clip.top - rect.top) / rowHeight - 1);
        const int last = std::min(count, (clip.bottom - rect.top) / rowHeight + 2);
        for (int r = first; r < last; ++r) {
            const int top = rect.top + r * rowHeight;
            const int bottom = top + rowHeight;
            if (bottom <= clip.top || top >= clip.bottom) continue;
            if (top < clip.top || bottom > clip.bottom)
                Fail("row " + std::to_string(r) + " of line " + std::to_string(line) +
                     " cut by the clip " + RectText(clip));
            rows.push_back({line, r, top});
        }
        return count * rowHeight;
    }
    int MeasureWrappedText(int width, std::string_view text, unsigned) override {
        return RowsOf(width, text) * rowHeight;
    }
    std::unique_ptr<OffscreenSurface> CreateCompatible(int, int) override { return nullptr; }
    void Blit(const OffscreenSurface&, int, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int charWidth = in.ConsumeIntegralInRange(1, 40);
    const int rowHeight = in.ConsumeIntegralInRange(1, 60);
    CRect area;
    area.left = in.ConsumeIntegralInRange(-5000, 5000);
    area.top = in.ConsumeIntegralInRange(-5000, 5000);
    // Tiny pages often; now and then the corners the wrong way round.
    const int width =
        in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 40) : in.ConsumeIntegralInRange(0, 6000);
    const int height =
        in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 80) : in.ConsumeIntegralInRange(0, 8000);
    area.right = area.left + (in.ConsumeIntegralInRange(0, 15) == 0 ? -width : width);
    area.bottom = area.top + (in.ConsumeIntegralInRange(0, 15) == 0 ? -height : height);
    const CSize dpi(in.ConsumeIntegralInRange(0, 4800), in.ConsumeIntegralInRange(0, 4800));
    PageMargins margins;
    auto margin = [&]() {
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                return in.ConsumeIntegral<int>();  // anything the settings file says
            case 1:
                return in.ConsumeIntegralInRange(-100, 100);
            default:
                return in.ConsumeIntegralInRange(0, 5000);
        }
    };
    margins.left = margin();
    margins.top = margin();
    margins.right = margin();
    margins.bottom = margin();
    const bool footer = in.ConsumeBool();
    const int count = in.ConsumeIntegralInRange(0, 120);
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        const int kind = in.ConsumeIntegralInRange(0, 7);
        const int length = kind == 0  ? 0
                           : kind < 6 ? in.ConsumeIntegralInRange(1, 80)
                                      : in.ConsumeIntegralInRange(1, 600);
        lines.push_back(LineTextOf(i, length));
    }
    steps = "cell " + std::to_string(charWidth) + "x" + std::to_string(rowHeight) + ", area " +
            RectText(area) + ", dpi " + std::to_string(dpi.cx) + "x" + std::to_string(dpi.cy) +
            ", margins " + std::to_string(margins.left) + " " + std::to_string(margins.top) + " " +
            std::to_string(margins.right) + " " + std::to_string(margins.bottom) +
            (footer ? ", footer" : "") + ", " + std::to_string(count) + " lines";

    PageSurface dc(charWidth, rowHeight);
    CPrintLayout layout;
    layout.printFooter = footer;
    const CPrintLayout::LineText text = [&](int i) {
        if (i < 0 || i >= count) Fail("the text of line " + std::to_string(i) + " asked for");
        return lines[std::size_t(i)];
    };
    layout.LayoutPages(dc, area, dpi, margins, count, text);

    // The text rectangle lies on the page, at least a row high, the footer below it.
    CRect page = area;
    if (page.left > page.right) std::swap(page.left, page.right);
    if (page.top > page.bottom) std::swap(page.top, page.bottom);
    const CRect t = layout.TextRect();
    const int h = layout.LineHeight();
    if (h != rowHeight) Fail("the line height " + std::to_string(h));
    const int band = footer ? h + h / 2 : 0;
    if (t.left < page.left || t.right > page.right || t.left > t.right || t.top < page.top)
        Fail("the text rectangle " + RectText(t) + " is off the page " + RectText(page));
    if (t.Height() < h) Fail("the text rectangle " + RectText(t) + " is less than a row high");
    if (page.Height() >= h + band && t.bottom + band > page.bottom)
        Fail("the text rectangle " + RectText(t) + " and its footer reach below the page " +
             RectText(page));
    if (page.Width() > 0 && t.Width() < std::max(1, page.Width() / 10))
        Fail("the text rectangle " + RectText(t) + " is narrower than a tenth of the page");
    // The larger margin in the settings keeps the larger share of the room, however large.
    const int leftPx = t.left - page.left, rightPx = page.right - t.right;
    if (margins.left >= 0 && margins.right >= 0 &&
        (margins.left > margins.right ? leftPx < rightPx - 1
                                      : margins.left < margins.right && leftPx > rightPx + 1))
        Fail("the left and right margins " + std::to_string(leftPx) + " and " +
             std::to_string(rightPx));
    const int topPx = t.top - page.top, bottomPx = page.bottom - band - t.bottom;
    if (margins.top >= 0 && margins.bottom >= 0 && t.Height() > h &&
        (margins.top > margins.bottom ? topPx < bottomPx - 1
                                      : margins.top < margins.bottom && topPx > bottomPx + 1))
        Fail("the top and bottom margins " + std::to_string(topPx) + " and " +
             std::to_string(bottomPx));
    dc.textRect = t;

    // The model: each line's rows (an empty line takes one), filled into pages of
    // `perPage` rows; a line that does not fit on what is left of a page starts the next
    // one, and a line taller than a page goes on over the pages that follow.
    const int perPage = std::max(1, t.Height() / h);
    std::vector<int> rowsOf;
    for (const std::string& line : lines)
        rowsOf.push_back(line.empty() ? 1 : std::max(1, dc.RowsOf(t.Width(), line)));
    std::vector<PageStart> starts{PageStart{}};
    int used = 0;
    for (int i = 0; i < count; ++i) {
        int rest = rowsOf[std::size_t(i)];
        int row = 0;
        if (used + rest > perPage && used > 0) {
            starts.push_back({i, 0});
            used = 0;
        }
        while (used + rest > perPage) {
            row += perPage - used;
            rest -= perPage - used;
            starts.push_back({i, row});
            used = 0;
        }
        used += rest;
    }
    if (layout.PageStarts() != starts) {
        std::string got;
        for (const PageStart& s : layout.PageStarts())
            got += " " + std::to_string(s.line) + "/" + std::to_string(s.row);
        std::string want;
        for (const PageStart& s : starts)
            want += " " + std::to_string(s.line) + "/" + std::to_string(s.row);
        Fail("page starts" + got + ", not" + want);
    }
    if (layout.PageCount() != int(starts.size())) Fail("the page count");

    // Every page: its rows, in order, each at its place; all pages: every row once.
    int nextLine = 0;
    int nextRow = 0;
    for (int p = 1; p <= layout.PageCount(); ++p) {
        dc.rows.clear();
        dc.footers.clear();
        layout.PrintPage(dc, p, text);
        auto pageName = [p] { return "page " + std::to_string(p); };
        if (footer != (dc.footers.size() == 1) || dc.footers.size() > 1)
            Fail(pageName() + " has " + std::to_string(dc.footers.size()) + " footers");
        if (footer &&
            dc.footers[0] != "Page " + std::to_string(p) + "/" + std::to_string(layout.PageCount()))
            Fail(pageName() + "'s footer says " + dc.footers[0]);
        const PageStart end = p < layout.PageCount() ? starts[std::size_t(p)] : PageStart{count, 0};
        // The rows expected here, empty lines' rows among them.
        int slot = 0;
        std::size_t drawn = 0;
        while (nextLine < end.line || (nextLine == end.line && nextRow < end.row)) {
            if (slot >= perPage) Fail(pageName() + " holds more than a page of rows");
            if (!lines[std::size_t(nextLine)].empty()) {
                if (drawn >= dc.rows.size())
                    Fail(pageName() + " lost row " + std::to_string(nextRow) + " of line " +
                         std::to_string(nextLine));
                const DrawnRow& d = dc.rows[drawn++];
                if (d.line != nextLine || d.row != nextRow)
                    Fail(pageName() + " drew row " + std::to_string(d.row) + " of line " +
                         std::to_string(d.line) + " where row " + std::to_string(nextRow) +
                         " of line " + std::to_string(nextLine) + " belongs");
                if (d.top != t.top + slot * h)
                    Fail(pageName() + " drew row " + std::to_string(d.row) + " of line " +
                         std::to_string(d.line) + " at " + std::to_string(d.top));
            }
            ++slot;
            if (++nextRow >= rowsOf[std::size_t(nextLine)]) {
                ++nextLine;
                nextRow = 0;
            }
        }
        if (drawn != dc.rows.size())
            Fail(pageName() + " drew row " + std::to_string(dc.rows[drawn].row) + " of line " +
                 std::to_string(dc.rows[drawn].line) + " again or out of place");
    }
    if (nextLine != count) Fail("the pages end before the document");

    // Pages beyond the count draw nothing.
    for (int p : {0, -1, layout.PageCount() + 1, INT_MAX, INT_MIN}) {
        dc.rows.clear();
        dc.footers.clear();
        layout.PrintPage(dc, p, text);
        if (!dc.rows.empty() || !dc.footers.empty())
            Fail("page " + std::to_string(p) + " drew something");
    }
    return 0;
}
