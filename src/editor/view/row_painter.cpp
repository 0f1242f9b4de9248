#include "editor/view/row_painter.h"

#include <string>

#include <algorithm>

#include "editor/text/tab_columns.h"
#include "editor/view/text_view.h"
#include "res/command_ids.h"

void CRowPainter::ForgetIcons() {
    marginIcons.reset();
    marginIconsTried = false;
}

void CRowPainter::PaintMargin(Surface& dc, const CRect& rect, int line) {
    dc.FillSolidRect(rect, view.ColorOf(CTextView::CI_SELMARGIN));
    if (line == -1) return;
    const int numbers = view.NumbersWidth();
    if (numbers > 0) {
        // The number in the text's colour on the margin's, right-aligned, a cell clear of
        // the bookmarks' column.
        const std::string digits = std::to_string(line + 1);
        const std::u32string cells(digits.begin(), digits.end());
        const int cell = view.CharWidth();
        const int x = rect.left + numbers - cell * (int(cells.size()) + 1) + cell / 2;
        dc.SetTextColor(view.ColorOf(CTextView::CI_NORMALTEXT));
        dc.SetBkColor(view.ColorOf(CTextView::CI_SELMARGIN));
        dc.SelectFont(view.FontFor(false, false));
        dc.DrawCellText(x, rect.top, cell, rect.Height(), cells,
                        CRect(rect.left, rect.top, rect.left + numbers, rect.bottom));
    }

    std::uint32_t flags = view.ViewLineFlags(line);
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
    dc.DrawImage(*marginIcons, icon, rect.left + numbers + 2, rect.top + (rect.Height() - 16) / 2);
}

void CRowPainter::PrepareSlot(Surface& dc, int slot, COLORREF lineText) {
    if (lineText == CTextView::kNoColor) dc.SetTextColor(view.ColorOf(slot));
    dc.SelectFont(view.FontFor(view.IsItalicIndex(slot), view.IsBoldIndex(slot)));
}

void CRowPainter::PaintLine(Surface& dc, const CRect& rect, int line) {
    if (line == -1) {
        dc.FillSolidRect(rect, view.ColorOf(CTextView::CI_WHITESPACE));
        return;
    }
    const CCaretSelection& selection = view.Selection();
    selectionShown = view.SelectionPainted();
    selection.Bounds(selBegin, selEnd);
    markCount = view.MarkedSpans(line, marks, 2);

    COLORREF back = CTextView::kNoColor;
    COLORREF text = CTextView::kNoColor;
    bool fillToEdge = false;
    view.LineHighlight(line, back, text, fillToEdge);
    if (back == CTextView::kNoColor) back = view.ColorOf(CTextView::CI_BKGND);

    int n = view.ViewLineLength(line);
    COLORREF trailing = fillToEdge ? back : view.ColorOf(CTextView::CI_WHITESPACE);
    int cell = view.CharWidth();
    int firstColumn = view.FirstColumn();

    if (n == 0) {
        // The row's entry becomes what drawing gives, as for any row drawn: typing into
        // the empty line can then tell whether the rows below keep their colours.
        view.Caches().RefreshDrawn(line);
        int x = rect.left;
        if (selectionShown && selection.Contains(CPoint(0, line))) {
            dc.FillSolidRect(CRect(x, rect.top, std::min(x + cell, rect.right), rect.bottom),
                             view.ColorOf(CTextView::CI_SELBKGND));
            x += cell;
        }
        if (x < rect.right) dc.FillSolidRect(CRect(x, rect.top, rect.right, rect.bottom), trailing);
        return;
    }

    CLineCaches& caches = view.Caches();
    const char* chars = view.ViewLineText(line);
    encoding = view.Encoding();
    // What the window can show of the line: from the character at its first column to
    // the one at its last; and the neighbour on each side, whose glyph is drawn too in
    // case it reaches into sight. A tab across the left edge may take a tab's width of
    // the cells.
    const std::string_view bytes(chars, std::size_t(n));
    int col = 0;
    int hidden = caches.CharAtColumn(line, firstColumn, ColumnSnap::HoldingChar, col);
    int cells = (rect.Width() + cell - 1) / cell + 2 + view.TabSize();
    int shownEnd = hidden + tab_columns::SkipTo(chars + hidden, n - hidden, view.TabSize(),
                                                encoding, col, col + cells);
    int count = caches.ParseForDrawing(line, CharSpan{PrevCharBoundary(bytes, hidden, encoding),
                                                      NextCharBoundary(bytes, shownEnd, encoding)});
    const TextBlock* blocks = caches.Blocks();

    Pen pen{rect.left - cell * firstColumn, rect.top, 0};
    if (text != CTextView::kNoColor) dc.SetTextColor(text);

    // Run r covers [start(r), start(r + 1)): run 0 is normal text up to the first block,
    // run r > 0 has the colour of block r - 1, and the last one reaches the line's end.
    // Runs are cut to the line, so a parser's stray position cannot read past its end.
    auto at = [&](int i) { return std::clamp(blocks[std::size_t(i)].startChar, 0, n); };
    int runs = count + 1;
    auto start = [&](int r) { return r == 0 ? 0 : r > count ? n : at(r - 1); };
    auto slotOf = [&](int r) {
        return r == 0 ? int(CTextView::CI_NORMALTEXT) : blocks[std::size_t(r - 1)].colorIndex;
    };
    int r = 0;
    // Runs wholly left of the window are stepped over in one go: on a long line scrolled
    // far to the right, they are nearly all of it.
    if (firstColumn > 0) {
        int end = 0;
        while (r < runs && start(r + 1) >= start(r) && start(r + 1) <= hidden) end = start(++r);
        if (end > 0) {
            int columns = view.ColumnOf(line, end);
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
    if (selectionShown && selection.Contains(CPoint(n, line))) {
        dc.FillSolidRect(CRect(x, rect.top, std::min(x + cell, rect.right), rect.bottom),
                         view.ColorOf(CTextView::CI_SELBKGND));
        x += cell;
    }
    if (x < rect.right) dc.FillSolidRect(CRect(x, rect.top, rect.right, rect.bottom), trailing);
}

void CRowPainter::PaintRun(Surface& dc, Pen& pen, const CRect& rect, int slot, const char* chars,
                           int offset, int count, int line) {
    if (count <= 0) return;
    const COLORREF back = view.BackColorOf(slot);
    // Cut at the marked spans, which take the selection margin's colour.
    int at = offset;
    const int end = offset + count;
    for (int m = 0; m < markCount && at < end; ++m) {
        const int from = std::clamp(marks[m].begin, at, end);
        const int to = std::clamp(marks[m].end, from, end);
        if (from >= to) continue;
        PaintRunPart(dc, pen, rect, back, chars, at, from - at, line);
        PaintRunPart(dc, pen, rect, view.ColorOf(CTextView::CI_SELMARGIN), chars, from, to - from,
                     line);
        at = to;
    }
    PaintRunPart(dc, pen, rect, back, chars, at, end - at, line);
}

void CRowPainter::PaintRunPart(Surface& dc, Pen& pen, const CRect& rect, COLORREF back,
                               const char* chars, int offset, int count, int line) {
    if (count <= 0) return;
    dc.SetBkColor(back);
    if (!selectionShown) {
        PaintRunText(dc, pen, rect, chars, offset, count);
        return;
    }
    auto split = [&](CPoint bound) {
        if (bound.y < line) return 0;
        if (bound.y > line) return count;
        return std::clamp(bound.x - offset, 0, count);
    };
    int inBegin = split(selBegin);
    int inEnd = split(selEnd);
    if (inBegin > 0) PaintRunText(dc, pen, rect, chars, offset, inBegin);
    if (inBegin < inEnd) {
        COLORREF oldBack = dc.GetBkColor();
        COLORREF oldText = dc.GetTextColor();
        dc.SetBkColor(view.ColorOf(CTextView::CI_SELBKGND));
        dc.SetTextColor(view.ColorOf(CTextView::CI_SELTEXT));
        PaintRunText(dc, pen, rect, chars, offset + inBegin, inEnd - inBegin);
        dc.SetBkColor(oldBack);
        dc.SetTextColor(oldText);
    }
    if (inEnd < count) PaintRunText(dc, pen, rect, chars, offset + inEnd, count - inEnd);
}

void CRowPainter::PaintRunText(Surface& dc, Pen& pen, const CRect& rect, const char* chars,
                               int offset, int count) {
    if (count <= 0) return;
    int cell = view.CharWidth();
    int tab = view.TabSize();
    int room = rect.right - pen.x;
    // Only what can still be seen right of the pen is expanded and drawn, and the cell
    // beyond, whose glyph may reach back into sight.
    int visible = room > 0 ? room / cell + 2 : 0;
    // Every character takes a column at least, so a run with more characters than the
    // cells left reaches past the right edge, and nothing after it shows: its columns
    // past the edge need no counting (on a long line they can be most of it). A UTF-8
    // character is at most four bytes.
    int leastChars = encoding == TextEncoding::Utf8 ? count / 4 : count;
    int columns =
        leastChars > visible
            ? visible
            : tab_columns::Advance(chars + offset, count, pen.column, tab, encoding) - pen.column;
    if (visible > 0) {
        int shown = std::min(columns, visible);
        // Cells wholly left of the area are clipped anyway: skip them, but for the one
        // next to it, whose glyph may reach into the area.
        int skip = pen.x < rect.left ? std::clamp((rect.left - pen.x) / cell - 1, 0, shown) : 0;
        if (shown > skip) {
            tab_columns::ExpandCells(chars + offset, count, pen.column, skip, shown, tab, encoding,
                                     expandScratch);
            dc.DrawCellText(pen.x + skip * cell, pen.y, cell, rect.Height(), expandScratch, rect);
        }
    }
    pen.x += cell * columns;
    pen.column += columns;
}
