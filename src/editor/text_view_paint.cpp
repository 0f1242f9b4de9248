#include <algorithm>
#include <limits>

#include "editor/text_view.h"
#include "res/command_ids.h"

// Every row is drawn into a one-row off-screen surface and copied whole to the window,
// so the window never shows a half-drawn row and nothing needs erasing first.
void CTextView::OnDraw(Surface& dc, const CRect* clip) {
    CRect client = host.GetClientRect();
    int lineCount = ViewLineCount();
    int rowHeight = LineHeight();
    NormalizeSelection();

    if (!lineCache) lineCache = dc.CreateCompatible(client.Width(), rowHeight);

    CRect marginCell(0, 0, MarginWidth(), rowHeight);
    CRect textCell(MarginWidth(), 0, client.Width(), rowHeight);
    // Rows are drawn only as wide as the area to paint, in row coordinates.
    paintLeft = clip ? clip->left - client.left : std::numeric_limits<int>::min();
    paintRight = clip ? clip->right - client.left : std::numeric_limits<int>::max();
    for (int y = client.top, line = topLine; y < client.bottom; y += rowHeight, ++line) {
        int shown = line < lineCount ? line : -1;
        if (clip && (y >= clip->bottom || y + rowHeight <= clip->top)) {
            // The window would cut this row away, so it is not drawn; but its colours
            // feed the rows below, so the caches still take what drawing it would give.
            if (shown != -1) RefreshRowCaches(shown);
            continue;
        }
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
    paintLeft = std::numeric_limits<int>::min();
    paintRight = std::numeric_limits<int>::max();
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
    // What the window can show of the line: from the character at its first column, at
    // most a character per cell; and the neighbour on each side, whose glyph is drawn
    // too in case it reaches into sight. A tab across the left edge may take a tab's
    // width of the cells.
    int hidden = firstColumn <= 0         ? 0
                 : OneColumnPerChar(line) ? std::min(firstColumn, n)
                                          : LastCharAtOrBeforeColumn(chars, n, firstColumn);
    int cells = (rect.Width() + cell - 1) / cell + 2 + TabSize();
    int count =
        ParseForDrawing(line, n, CharSpan{std::max(hidden - 1, 0), hidden + std::min(cells, n)});

    Pen pen{rect.left - cell * firstColumn, rect.top, 0};
    if (text != kNoColor) dc.SetTextColor(text);

    // Run r covers [start(r), start(r + 1)): run 0 is normal text up to the first block,
    // run r > 0 has the colour of block r - 1, and the last one reaches the line's end.
    // Runs are cut to the line, so a parser's stray position cannot read past its end.
    auto at = [&](int i) { return std::clamp(blockScratch[std::size_t(i)].startChar, 0, n); };
    int runs = count + 1;
    auto start = [&](int r) { return r == 0 ? 0 : r > count ? n : at(r - 1); };
    auto slotOf = [&](int r) {
        return r == 0 ? int(CI_NORMALTEXT) : blockScratch[std::size_t(r - 1)].colorIndex;
    };
    int r = 0;
    // Runs wholly left of the window are stepped over in one go: on a long line scrolled
    // far to the right, they are nearly all of it.
    if (firstColumn > 0) {
        int end = 0;
        while (r < runs && start(r + 1) >= start(r) && start(r + 1) <= hidden) end = start(++r);
        if (end > 0) {
            int columns = ColumnOf(line, end);
            pen.x += cell * columns;
            pen.column = columns;
        }
    }
    // What lies outside the area being painted is not drawn: the pen stops at its right
    // side, and glyphs left of it are cut away.
    CRect area(std::max(rect.left, paintLeft), rect.top, std::min(rect.right, paintRight),
               rect.bottom);
    for (; r < runs && pen.x < area.right; ++r) {
        int slot = slotOf(r);
        PrepareSlot(dc, slot, text);
        PaintRun(dc, pen, area, slot, chars, start(r), start(r + 1) - start(r), line);
    }

    int x = std::max(pen.x, rect.left);
    if (x >= area.right) return;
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
    // Only what can still be seen right of the pen is expanded and drawn, and the cell
    // beyond, whose glyph may reach back into sight.
    int visible = room > 0 ? room / cell + 2 : 0;
    // Every character takes a column at least, so a run with more characters than the
    // cells left reaches past the right edge, and nothing after it shows: its columns
    // past the edge need no counting (on a long line they can be most of it).
    int columns =
        count > visible ? visible : ColumnsOf(chars + offset, count, pen.column) - pen.column;
    if (visible > 0) {
        int shown = std::min(columns, visible);
        // Cells wholly left of the area are clipped anyway: skip them, but for the one
        // next to it, whose glyph may reach into the area.
        int skip = pen.x < rect.left ? std::clamp((rect.left - pen.x) / cell - 1, 0, shown) : 0;
        if (shown > skip) {
            ExpandCells(chars + offset, count, pen.column, skip, shown, expandScratch);
            dc.DrawCellText(pen.x + skip * cell, pen.y, cell, rect.Height(), expandScratch, rect);
        }
    }
    pen.x += cell * columns;
    pen.column += columns;
}

std::uint32_t CTextView::ColorizeForDrawing(int line, int length, CharSpan shown, bool cookieWanted,
                                            int& count) {
    std::uint32_t before = EndCookie(line - 1);
    std::size_t room = std::size_t(length) * 3;
    if (blockRoom < room) {
        // Left uninitialised: the room is three blocks a character, and a long line would
        // otherwise have every page of it touched before the parser writes a few.
        blockScratch = std::make_unique_for_overwrite<TextBlock[]>(room);
        blockRoom = room;
    }
    count = 0;
    drawnChars = shown;
    drawnCookieWanted = cookieWanted;
    std::uint32_t after = ColorizeLine(before, line, blockScratch.get(), count);
    drawnChars = CharSpan{};
    drawnCookieWanted = true;
    count = std::clamp(count, 0, int(room));
    return after;
}

int CTextView::ParseForDrawing(int line, int length, CharSpan shown) {
    // A line drawn before, from the same cookie, ends in the state it ended in then.
    bool known = line < cookiesKnown && cookieDrawn[std::size_t(line)];
    int count = 0;
    std::uint32_t after = ColorizeForDrawing(line, length, shown, !known, count);
    // The drawn line's entry is refreshed with what this pass returned.
    if (!known && line < cookieCount && line <= cookiesKnown) StoreDrawnCookie(line, after);
    return count;
}

bool CTextView::KeepsDrawnCookie(int line) {
    if (!cookies || line < 0 || line >= cookiesKnown || !cookieDrawn[std::size_t(line)])
        return false;
    // An empty line is never parsed for drawing; its entry comes from the cookie pass.
    int n = ViewLineLength(line);
    if (n == 0) return false;
    int count = 0;
    return ColorizeForDrawing(line, n, CharSpan{0, 0}, true, count) == cookies[line];
}

void CTextView::StoreDrawnCookie(int line, std::uint32_t cookie) {
    // A new value for this line changes what the drawing pass gives for the next one.
    if (line + 1 < cookiesKnown && cookies[line] != cookie)
        cookieDrawn[std::size_t(line + 1)] = false;
    cookies[line] = cookie;
    cookieDrawn[std::size_t(line)] = true;
    cookiesKnown = std::max(cookiesKnown, line + 1);
}

void CTextView::RefreshRowCaches(int line) {
    // An empty row parses nothing, and a cookie the drawing pass gave from the entry
    // before it would only be stored again.
    int n = ViewLineLength(line);
    if (n == 0) return;
    if (line < cookiesKnown && cookieDrawn[std::size_t(line)]) return;
    ParseForDrawing(line, n, CharSpan{0, 0});
}
