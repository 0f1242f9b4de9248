/*
 * Turns margins, a font and a document's lines into printed pages. LayoutPages fixes the text
 * rectangle, counts the wrapped rows of each line and records where each page starts; PrintPage
 * then draws one page from those stored results without measuring again. So layout must come
 * first, and printing needs the same line texts and a font that wraps them alike, or rows would be
 * cut or repeated at page edges.
 */
#include "editor/print/print_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/profile.h"
#include "platform/surface.h"

namespace {

constexpr char kSection[] = "Editor\\PageSetup";
constexpr unsigned kBodyFormat = DT_WORDBREAK | DT_NOPREFIX;
constexpr unsigned kFooterFormat = DT_SINGLELINE | DT_CENTER | DT_BOTTOM | DT_NOPREFIX;

// Computes value * numerator / denominator in 64 bits, rounding halves away from zero: adding half
// the denominator with the quotient's sign makes the truncating division round. For example, -13 *
// 600 / 192 is -40.6 and gives -41.
int MulDivRound(int value, int numerator, int denominator) {
    if (denominator == 0) return value;
    const std::int64_t product = std::int64_t(value) * numerator;
    const std::int64_t half =
        (product < 0) == (denominator < 0) ? denominator / 2 : -denominator / 2;
    // Margins from the settings may come to more pixels than an int holds: saturate.
    return int(std::clamp<std::int64_t>((product + half) / denominator, INT_MIN, INT_MAX));
}

// Two margins that together leave at least `keep` of `extent`, shrunk in proportion.
void Clamp(int& first, int& second, int extent, int keep) {
    first = std::max(0, first);
    second = std::max(0, second);
    const int room = std::max(0, extent - keep);
    const std::int64_t total = std::int64_t(first) + second;
    if (total <= room) return;
    first = int(std::int64_t(first) * room / total);
    // Taking the remainder, not a second scaled value, makes the two fill the room exactly: 300
    // and 100 with 200 to share become 150 and 50.
    second = room - first;
}

}  // namespace

// Section and key names must match those in WritePageMargins, or saved margins are not found
// again.
PageMargins ReadPageMargins(Profile& profile) {
    PageMargins m;
    m.left = profile.GetInt(kSection, "LeftMargin", m.left);
    m.right = profile.GetInt(kSection, "RightMargin", m.right);
    m.top = profile.GetInt(kSection, "TopMargin", m.top);
    m.bottom = profile.GetInt(kSection, "BottomMargin", m.bottom);
    return m;
}

void WritePageMargins(Profile& profile, const PageMargins& m) {
    profile.WriteInt(kSection, "LeftMargin", m.left);
    profile.WriteInt(kSection, "RightMargin", m.right);
    profile.WriteInt(kSection, "TopMargin", m.top);
    profile.WriteInt(kSection, "BottomMargin", m.bottom);
}

LOGFONTA PrintFontFor(const LOGFONTA& screenFont, int screenHeight, CSize screenDpi,
                      CSize printerDpi) {
    LOGFONTA lf = screenFont;
    // A default-size font halved would still be the default size: halve what it measures.
    const int height = lf.lfHeight != 0 ? lf.lfHeight : -std::max(1, screenHeight);
    // Doubling the screen resolution in the divisor is what halves the size. The height keeps its
    // sign, which tells a character height (negative) from a cell height.
    lf.lfHeight = MulDivRound(height, printerDpi.cy, screenDpi.cy * 2);
    lf.lfWidth = MulDivRound(lf.lfWidth, printerDpi.cx, screenDpi.cx * 2);
    // Rounding may reach 0, which would ask for the default size instead of a tiny one.
    if (lf.lfHeight == 0) lf.lfHeight = height < 0 ? -1 : 1;
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = 0;
    return lf;
}

void CPrintLayout::LayoutPages(Surface& dc, const CRect& printArea, CSize dpi,
                               const PageMargins& margins, int count, const LineText& text) {
    CRect area = printArea;
    if (area.left > area.right) std::swap(area.left, area.right);
    if (area.top > area.bottom) std::swap(area.top, area.bottom);
    lineHeight = std::max(1, dc.TextExtent(U"X").cy);
    const int h = lineHeight;
    // One and a half rows, the same height FooterBand gives the band; change both together.
    const int footer = printFooter ? h + h / 2 : 0;

    int left = MulDivRound(margins.left, dpi.cx, 2540);
    int right = MulDivRound(margins.right, dpi.cx, 2540);
    int top = MulDivRound(margins.top, dpi.cy, 2540);
    int bottom = MulDivRound(margins.bottom, dpi.cy, 2540);
    // Margins from the settings could leave no room, or push text off the paper.
    Clamp(left, right, area.Width(), std::max(1, area.Width() / 10));
    // Keeps at least one row of text and the footer, whatever the margins ask for.
    Clamp(top, bottom, area.Height(), h + footer);
    textRect = CRect(area.left + left, area.top + top, area.right - right, area.bottom - bottom);
    // The footer band sits inside the text's part of the page, above the bottom margin.
    textRect.bottom = std::max(textRect.top + h, textRect.bottom - footer);

    lineCount = std::max(0, count);
    lineRows.assign(std::size_t(lineCount), 1);
    for (int i = 0; i < lineCount; ++i) {
        const std::string line = text(i);
        if (line.empty()) continue;
        const int height = dc.MeasureWrappedText(textRect.Width(), line, kBodyFormat);
        // Rounds up to whole rows: a height of 41 with rows of 20 takes 3.
        lineRows[std::size_t(i)] = std::max(1, (height + h - 1) / h);
    }

    const int rowsPerPage = std::max(1, textRect.Height() / h);
    // The first page exists before any line is placed, so an empty document still has one page.
    pageStarts.assign(1, PageStart{});
    int used = 0;
    for (int i = 0; i < lineCount; ++i) {
        const int rows = lineRows[std::size_t(i)];
        if (used + rows <= rowsPerPage) {
            used += rows;
            continue;
        }
        // With nothing used yet, the current page already starts at this line, and another start
        // would leave a blank page.
        if (used > 0) pageStarts.push_back({i, 0});
        // A line taller than a page goes on over the following pages.
        int first = 0;
        // With 10 rows per page, a line of 25 rows adds starts at rows 10 and 20 and leaves 5 rows
        // used on the last page. A line of exactly 20 fills its second page without opening a
        // third.
        while (rows - first > rowsPerPage) {
            first += rowsPerPage;
            pageStarts.push_back({i, first});
        }
        used = rows - first;
    }
}

CRect CPrintLayout::FooterBand() const {
    return CRect(textRect.left, textRect.bottom, textRect.right,
                 textRect.bottom + lineHeight + lineHeight / 2);
}

std::string CPrintLayout::MakeFooterText(int page) const {
    char footer[32];
    std::snprintf(footer, sizeof footer, "Page %d/%d", page, PageCount());
    return footer;
}

void CPrintLayout::PrintPage(Surface& dc, int page, const LineText& text) const {
    if (page < 1 || page > PageCount()) return;
    if (printFooter) {
        const std::string footer = MakeFooterText(page);
        dc.DrawWrappedText(FooterBand(), footer, kFooterFormat, FooterBand());
    }
    const PageStart from = pageStarts[std::size_t(page - 1)];
    // The next page's start is this page's exclusive end; the last page ends after the last line.
    const PageStart to =
        page < PageCount() ? pageStarts[std::size_t(page)] : PageStart{lineCount, 0};
    const int h = lineHeight;
    int y = textRect.top;
    // The end line itself is visited only if some of its rows belong here, that is, when it
    // continues on the next page.
    for (int i = from.line; i < lineCount && (i < to.line || (i == to.line && to.row > 0)); ++i) {
        const int first = i == from.line ? from.row : 0;
        const int end = i == to.line ? to.row : lineRows[std::size_t(i)];
        const int rows = end - first;
        if (rows <= 0) continue;
        const std::string line = text(i);
        if (!line.empty()) {
            // A continued line is drawn whole, moved up by the rows already printed and
            // clipped to the rows that belong on this page.
            const CRect at(textRect.left, y - first * h, textRect.right, textRect.bottom);
            // For a page running from row 10 to row 20 of a line, the text is placed 10 rows above
            // y and only the 10 rows from y down show.
            const CRect clip(textRect.left, y, textRect.right, y + rows * h);
            dc.DrawWrappedText(at, line, kBodyFormat, clip);
        }
        // Empty lines draw nothing but still move down their one row.
        y += rows * h;
    }
}
