#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor/text/lazy_blocked_vector.h"
#include "editor/text/position_update.h"
#include "editor/text/tab_columns.h"
#include "editor/view/document_coloring.h"
#include "editor/view/line_coloring.h"
#include "platform/text_encoding.h"

class CTextBuffer;

// Where a display column falls in a line's bytes, when it lies inside a character (a tab
// or a wide character) or past the line.
enum class ColumnSnap {
    // The start of the character whose cells hold the column: where a click lands, the
    // first character a row shows.
    HoldingChar,
    // The boundary Up and Down land on: inside a wide character its right side, inside a
    // tab the nearer side (past half a tab stop).
    VerticalMove,
};

// What a view remembers per line: display widths (with the widest of them) of its own,
// and the parse state it shares with the other views of the text. A buffer notice goes
// to OnTextChanged, the one place where they are forgotten; it says which rows changed.
class CLineCaches {
public:
    // Rows from `first` to `last` (-1: to the end of the window). When `shift` is not 0,
    // the lines after `last` are the lines that followed the change, as they were and
    // coloured as they were, moved down (up, when negative) by `shift` lines.
    struct Rows {
        int first = 0;
        int last = -1;
        int shift = 0;
    };

    // The text and how it is coloured (none: every line plain); the caches start empty.
    // The shared state hears of each change before any view, whenever the view attaches.
    void Connect(CTextBuffer* buffer, std::shared_ptr<CLineColoring> coloring);
    // Everything of this view forgotten, as for a new text.
    void Forget();
    // The columns between tab stops (tab_columns::kMinTabWidth to kMaxTabWidth); a change
    // forgets every width and column mark, which are measured again as they are asked for.
    void SetTabWidth(int width);
    int TabWidth() const { return tab; }
    // A change of the text: forgets what it made stale and gives the rows to repaint.
    // `adjust`, when given, says what moved: known widths move with their lines.
    Rows OnTextChanged(std::uint32_t flags, int line, const CPositionUpdate* adjust = nullptr);
    // The widest line must be found again (lines may have come or gone).
    void ForgetWidest() { widest = -1; }

    // Display columns of a line, measured once.
    int LineWidth(int line);
    int WidestLine();
    // Whether every character of a long line takes one column, so that columns and
    // character indexes are the same (known from its width).
    bool OneColumnPerChar(int line);
    // The display column at byte `pos` of a line (a character start). On a long line it
    // starts from the nearest of its column marks, made in one walk and kept until the
    // line changes, so that the caret's column does not cost a walk over the line each
    // time it is asked for.
    int ColumnAt(int line, int pos);
    // The column map: the byte of a line at display column `column`, snapped as `snap`
    // says (the line's start before the line, its length past its end), with the column
    // that byte starts at (`col`). A long line is walked from the nearest of its marks.
    int CharAtColumn(int line, int column, ColumnSnap snap, int& col);
    int CharAtColumn(int line, int column, ColumnSnap snap) {
        int col = 0;
        return CharAtColumn(line, column, snap, col);
    }

    // The parse state, through the shared state; a plain text has cookie 0 everywhere
    // and no blocks.
    // Line -1 ends before the text, with cookie 0.
    std::uint32_t EndCookie(int line) {
        assert(line == -1 || IsLine(line));
        return state ? state->EndCookie(line) : 0;
    }
    int ParseForDrawing(int line, CharSpan shown) {
        assert(IsLine(line));
        return state ? state->ParseForDrawing(line, shown) : 0;
    }
    const TextBlock* Blocks() const { return state ? state->Blocks() : nullptr; }
    void RefreshDrawn(int line) {
        assert(IsLine(line));
        if (state) state->RefreshDrawn(line);
    }

    // For tests and diagnostics: a line's cached width (-1 unknown, -2 no cache), its
    // cookie entry, the number of entries and the bytes held.
    int CachedWidth(int line) const;
    std::uint32_t CachedCookie(int line) const {
        return state ? state->CachedCookie(line) : CDocumentColoring::kUnknownCookie;
    }
    int WidthEntries() const { return int(widths.size()); }
    int CookieEntries() const { return state ? state->Entries() : 0; }
    std::size_t Bytes() const;

    static constexpr int kLongLine = 4096;

private:
    int LineCount() const;
    // The lines asked about are the view's: a line of the text, or line 0 of a view
    // without one. A bad position is the caller's fault, caught in debug builds.
    bool IsLine(int line) const { return line >= 0 && line < LineCount(); }
    TextEncoding Encoding() const;
    int LineLength(int line) const;
    const char* LineText(int line) const;
    int Measure(int line) const;
    // A line's width, not cached.
    int MeasureWidth(int line);
    // A single line's width is forgotten: the widest-line summary drops it for now.
    void ForgetWidthOf(int line);
    void ForgetWidthSummary();
    // The widest line from the summary and the lines changed since; false when the
    // summary cannot tell and every line must be measured.
    bool WidestFromSummary(int& result);
    // Keeps `result` as the widest line, with `atWidest` lines that wide in the summary
    // when `summarise`.
    int KeepWidest(int result, int atWidest, bool summarise);
    // Lines came or went: the widths of the others move with them, and only the lines
    // the change touched are measured again.
    void LinesInserted(int line, int count);
    void LinesRemoved(int line, int count);
    // The widths of the lines from `line` on are measured again.
    void ForgetWidthsFrom(int line);

    CTextBuffer* buffer = nullptr;
    std::shared_ptr<CDocumentColoring> state;
    int tab = tab_columns::kDefaultTabWidth;
    // Made on first use, one entry a line; negative = unknown. Only the blocks of lines
    // measured take memory: blocks of a page, as the lines drawn lie close together and
    // the few others kept (the widest) anywhere.
    LazyBlockedVector<int, 1024> widths{-1};
    bool widthsMade = false;
    int widest = -1;
    // The widest cached width and how many lines have it (a count that may be too low:
    // lines known narrower without a measure are left out), kept while every line is
    // known to be no wider except those of `widthsToAdd` (lines changed since), so that a
    // change to one line finds the widest line again without measuring every line.
    bool summaryValid = false;
    int summaryMax = 0;
    int summaryCount = 0;
    std::vector<int> widthsToAdd;
    // The long line last checked for ASCII (-1: none) and what was found.
    int asciiLine = -1;
    bool asciiLineIsAscii = false;
    // Column marks of the long lines last asked about: the column at a character start
    // every kMarkStride bytes or so. A window may show many long lines; a change to one
    // line drops its marks only.
    struct ColumnMark {
        int pos;
        int column;
    };
    struct LineMarks {
        int line = -1;
        std::vector<ColumnMark> marks;
    };
    static constexpr int kMarkStride = 4096;
    static constexpr std::size_t kMarkedLines = 128;
    const std::vector<ColumnMark>& MarksOf(int line);
    void ForgetMarks(int line);
    std::vector<LineMarks> lineMarks;
    std::size_t nextMarks = 0;  // the entry to reuse when all are taken
};
