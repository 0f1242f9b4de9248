#include <algorithm>

#include "editor/text_view.h"
#include "res/command_ids.h"

// Every row is drawn into a one-row off-screen surface and copied whole to the window,
// so the window never shows a half-drawn row and nothing needs erasing first.
void CTextView::OnDraw(Surface& dc) {
    CRect client = host.GetClientRect();
    int lineCount = ViewLineCount();
    int rowHeight = LineHeight();
    NormalizeSelection();

    if (!lineCache) lineCache = dc.CreateCompatible(client.Width(), rowHeight);

    CRect marginCell(0, 0, MarginWidth(), rowHeight);
    CRect textCell(MarginWidth(), 0, client.Width(), rowHeight);
    for (int y = client.top, line = topLine; y < client.bottom; y += rowHeight, ++line) {
        int shown = line < lineCount ? line : -1;
        if (lineCache) {
            PaintMargin(*lineCache, marginCell, shown);
            PaintLine(*lineCache, textCell, shown);
            dc.Blit(*lineCache, client.left, y);
        } else {
            // Without an off-screen surface, paint the row in place.
            int dy = y;
            CRect margin(client.left, dy, client.left + MarginWidth(), dy + rowHeight);
            CRect text(client.left + MarginWidth(), dy, client.right, dy + rowHeight);
            PaintMargin(dc, margin, shown);
            PaintLine(dc, text, shown);
        }
    }
}

void CTextView::PaintMargin(Surface& dc, const CRect& rect, int line) {
    dc.FillSolidRect(rect, ColorOf(CI_SELMARGIN));
    if (line == -1) return;

    std::uint32_t flags = ViewLineFlags(line);
    int icon = -1;
    // Bookmarks 1 to 9 come before bookmark 0, as on the keyboard.
    for (int n = 1; n <= 9 && icon < 0; ++n)
        if (flags & (1u << n)) icon = n + 2;
    if (icon < 0 && (flags & 1u)) icon = 12;
    if (icon < 0) return;

    if (!marginIconsTried) {
        marginIconsTried = true;
        marginIcons = host.LoadImageList(IDB_MARGIN_ICONS);
    }
    if (!marginIcons || icon >= marginIcons->Count()) return;
    dc.DrawImage(*marginIcons, icon, rect.left + 2, rect.top + (rect.Height() - 16) / 2);
}

void CTextView::PrepareSlot(Surface& dc, int slot, COLORREF lineText) {
    if (lineText == kNoColor) dc.SetTextColor(ColorOf(slot));
    dc.SelectFont(FontFor(IsItalicIndex(slot), IsBoldIndex(slot)));
}

void CTextView::PaintLine(Surface& dc, const CRect& rect, int line) {
    if (line == -1) {
        dc.FillSolidRect(rect, ColorOf(CI_WHITESPACE));
        return;
    }
    COLORREF back = kNoColor;
    COLORREF text = kNoColor;
    bool fillToEdge = false;
    LineHighlight(line, back, text, fillToEdge);
    if (back == kNoColor) back = ColorOf(CI_BKGND);

    int n = ViewLineLength(line);
    COLORREF trailing = fillToEdge ? back : ColorOf(CI_WHITESPACE);
    int cell = CharWidth();

    if (n == 0) {
        int x = rect.left;
        if (SelectionPainted() && SelectionContains(CPoint(0, line))) {
            dc.FillSolidRect(CRect(x, rect.top, std::min(x + cell, rect.right), rect.bottom),
                             ColorOf(CI_SELBKGND));
            x += cell;
        }
        if (x < rect.right) dc.FillSolidRect(CRect(x, rect.top, rect.right, rect.bottom), trailing);
        return;
    }

    const char* chars = ViewLineText(line);
    std::uint32_t before = EndCookie(line - 1);
    std::size_t room = std::size_t(n) * 3;
    if (blockScratch.size() < room) blockScratch.resize(room);
    int count = 0;
    std::uint32_t after = ColorizeLine(before, line, blockScratch.data(), count);
    // The drawn line's entry is refreshed with what this pass returned.
    if (line < cookieCount && line <= cookiesKnown) {
        cookies[line] = after;
        cookiesKnown = std::max(cookiesKnown, line + 1);
    }
    count = std::clamp(count, 0, int(room));

    Pen pen{rect.left - cell * firstColumn, rect.top, 0};
    if (text != kNoColor) dc.SetTextColor(text);

    // Runs are cut to the line, so a parser's stray position cannot read past its end.
    auto at = [&](int i) { return std::clamp(blockScratch[std::size_t(i)].startChar, 0, n); };
    if (count > 0) {
        PrepareSlot(dc, CI_NORMALTEXT, text);
        PaintRun(dc, pen, rect, CI_NORMALTEXT, chars, 0, at(0), line);
        for (int i = 0; i + 1 < count; ++i) {
            int slot = blockScratch[std::size_t(i)].colorIndex;
            PrepareSlot(dc, slot, text);
            PaintRun(dc, pen, rect, slot, chars, at(i), at(i + 1) - at(i), line);
        }
        int last = blockScratch[std::size_t(count - 1)].colorIndex;
        PrepareSlot(dc, last, text);
        PaintRun(dc, pen, rect, last, chars, at(count - 1), n - at(count - 1), line);
    } else {
        PrepareSlot(dc, CI_NORMALTEXT, text);
        PaintRun(dc, pen, rect, CI_NORMALTEXT, chars, 0, n, line);
    }

    int x = std::max(pen.x, rect.left);
    if (x >= rect.right) return;
    // The selected line break shows as one selected cell after the last character.
    if (SelectionPainted() && SelectionContains(CPoint(n, line))) {
        dc.FillSolidRect(CRect(x, rect.top, std::min(x + cell, rect.right), rect.bottom),
                         ColorOf(CI_SELBKGND));
        x += cell;
    }
    if (x < rect.right) dc.FillSolidRect(CRect(x, rect.top, rect.right, rect.bottom), trailing);
}

void CTextView::PaintRun(Surface& dc, Pen& pen, const CRect& rect, int slot, const char* chars,
                         int offset, int count, int line) {
    if (count <= 0) return;
    dc.SetBkColor(BackColorOf(slot));
    if (!SelectionPainted()) {
        PaintRunText(dc, pen, rect, chars, offset, count);
        return;
    }
    auto split = [&](CPoint bound) {
        if (bound.y < line) return 0;
        if (bound.y > line) return count;
        return std::clamp(bound.x - offset, 0, count);
    };
    int selBegin = split(drawSelStart);
    int selEnd = split(drawSelEnd);
    if (selBegin > 0) PaintRunText(dc, pen, rect, chars, offset, selBegin);
    if (selBegin < selEnd) {
        COLORREF oldBack = dc.GetBkColor();
        COLORREF oldText = dc.GetTextColor();
        dc.SetBkColor(ColorOf(CI_SELBKGND));
        dc.SetTextColor(ColorOf(CI_SELTEXT));
        PaintRunText(dc, pen, rect, chars, offset + selBegin, selEnd - selBegin);
        dc.SetBkColor(oldBack);
        dc.SetTextColor(oldText);
    }
    if (selEnd < count) PaintRunText(dc, pen, rect, chars, offset + selEnd, count - selEnd);
}

void CTextView::PaintRunText(Surface& dc, Pen& pen, const CRect& rect, const char* chars,
                             int offset, int count) {
    if (count <= 0) return;
    int cell = CharWidth();
    int room = rect.right - pen.x;
    // Only what can still be seen right of the pen is expanded and drawn.
    int visible = room > 0 ? room / cell + 1 : 0;
    int columns = ExpandStretch(chars + offset, count, pen.column, visible, expandScratch);
    if (visible > 0) {
        int shown = std::min(int(expandScratch.size()), visible);
        // Cells wholly left of the text area are clipped anyway: skip them.
        int skip = pen.x < rect.left ? std::min((rect.left - pen.x) / cell, shown) : 0;
        if (shown > skip)
            dc.DrawCellText(pen.x + skip * cell, pen.y, cell, rect.Height(),
                            std::string_view(expandScratch)
                                .substr(std::size_t(skip), std::size_t(shown - skip)),
                            rect);
    }
    pen.x += cell * columns;
    pen.column += columns;
}
