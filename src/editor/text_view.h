#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/buffer_view.h"
#include "editor/text_block.h"
#include "editor/view_search.h"
#include "platform/colorref.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/surface.h"
#include "platform/window_host.h"
#include "res/accelerators.h"
#include "res/color_slots.h"

class CTextBuffer;

// The read-only view of a CTextBuffer: a grid of fixed-width cells, one row per line,
// with a selection margin at the left. It draws, scrolls, moves a caret, selects and
// copies. The window it lives in is reached through `host`; it paints only into the
// Surface handed to OnDraw. Behaviour is split by concern over text_view*.cpp.
class CTextView : public CBufferView {
public:
    // The colour slots, also as CTextView::CI_... for the view's own use.
    using enum ColorIndex;

    // The parser cookie cache's mark for "not computed yet"; a parser never returns it.
    static constexpr std::uint32_t kUnknownCookie = 0xFFFFFFFFu;
    // "No colour" in LineHighlight.
    static constexpr COLORREF kNoColor = 0xFFFFFFFFu;
    static constexpr int kDragTimerId = 1001;
    static constexpr int kDragTimerInterval = 100;

    explicit CTextView(WindowHost& host);
    ~CTextView() override;
    CTextView(const CTextView&) = delete;
    CTextView& operator=(const CTextView&) = delete;

    // --- window life
    virtual void OnCreate();
    virtual void OnInitialUpdate();
    virtual void OnDestroy();
    virtual void OnSize();
    virtual void OnSysColorChange();
    // Paints the rows that meet `clip` (client coordinates), or every row without one.
    // The caches end up as a paint of every row would leave them.
    void OnDraw(Surface& dc, const CRect* clip = nullptr);

    // --- focus
    virtual void OnSetFocus();
    virtual void OnKillFocus();

    // --- scroll bars (code is a ScrollCode; pos the thumb or track position)
    virtual void OnVScroll(int code, int pos);
    virtual void OnHScroll(int code, int pos);

    // --- mouse, client coordinates; Shift and Ctrl come from the host
    virtual void OnLButtonDown(CPoint p);
    virtual void OnMouseMove(CPoint p);
    virtual void OnLButtonUp(CPoint p);
    virtual void OnLButtonDblClk(CPoint p);
    virtual void OnRButtonDown(CPoint p);
    virtual void OnRButtonUp(CPoint p) { (void)p; }
    // The context menu at a client point (below the top-left corner when asked for from
    // the keyboard); false when the view has none, so the request goes to the windows
    // around it.
    virtual bool OnContextMenu(CPoint clientPoint, bool fromKeyboard) {
        (void)clientPoint;
        (void)fromKeyboard;
        return false;
    }
    virtual void OnTimer(int id);
    virtual void OnSetCursor(CPoint p);

    // --- keys and commands
    // Offers a key to the view's accelerator table; a key found there is consumed.
    bool PreTranslateKey(int key, int modifiers);
    virtual void OnChar(unsigned byte) { (void)byte; }
    virtual bool OnCommand(int id);
    virtual bool OnUpdateCommand(int id, bool& enabled);

    // --- buffer
    void ConnectBuffer(CTextBuffer* buf);
    void DisconnectBuffer();
    CTextBuffer* Buffer() const { return buffer; }
    void ResetViewState();
    void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override;

    // --- fonts and metrics
    void ApplyFont(const LOGFONTA& lf);
    const LOGFONTA& BaseFont() const { return baseFont; }
    Font* FontFor(bool italic, bool bold);
    int LineHeight();
    int CharWidth();
    int TabSize() const { return tabSize; }
    static constexpr int MarginWidth() { return 20; }
    int VisibleLineCount();
    int VisibleColumnCount();
    int WidestLine();
    int TopLine() const { return topLine; }
    int FirstColumn() const { return firstColumn; }

    // --- tab expansion and the parser cookie cache
    int ColumnOf(int line, int charIndex);
    int CharAtColumn(int line, int column);
    // The display form of `count` characters from `offset`: tabs become blanks as wide
    // as they are in the whole line (`chars` is the line from its start).
    void ExpandTabs(const char* chars, int offset, int count, std::string& out) const;
    std::uint32_t EndCookie(int line);
    void InvalidateLineSpan(int first, int last);

    // --- scroll bars
    void SyncVertScrollBar(bool positionOnly);
    void SyncHorzScrollBar(bool positionOnly);

    // --- the window and the search commands
    WindowHost& Host() const { return host; }
    ViewSearch& Search() { return search; }
    // Keeps the selection drawn while a dialog over the view has the focus.
    void SetShowInactiveSelection(bool show);

    // --- caret and selection
    CPoint CursorPos() const { return cursorPos; }
    CPoint AnchorPos() const { return anchorPos; }
    void PlaceCursor(CPoint pt);
    void PlaceAnchor(CPoint pt) { anchorPos = pt; }
    void SelectRange(CPoint start, CPoint end);
    void NormalizeSelection();
    void SelectionBounds(CPoint& start, CPoint& end);
    bool HasSelection() const { return selStart != selEnd; }
    bool SelectionContains(CPoint pt) const;
    bool IsFocused() const { return focused; }
    void RefreshCaret();
    void ScrollIntoView(CPoint pt);
    CPoint TextToPoint(CPoint pt);
    CPoint PointToText(CPoint p);
    CPoint NudgeHalfChar(CPoint p);
    CPoint WordStartAt(CPoint pt);
    CPoint WordEndAt(CPoint pt);

    // --- movement commands (extend: move the cursor and keep the anchor)
    void CaretLeft(bool extend);
    void CaretRight(bool extend);
    void CaretWordLeft(bool extend);
    void CaretWordRight(bool extend);
    void CaretUp(bool extend);
    void CaretDown(bool extend);
    void CaretPageUp(bool extend);
    void CaretPageDown(bool extend);
    void CaretLineEnd(bool extend);
    void CaretLineStart(bool extend);
    void CaretTextStart(bool extend);
    void CaretTextEnd(bool extend);
    void ScrollLineUp();
    void ScrollLineDown();

    // --- clipboard and whole-text selection
    void CopySelection();
    void SelectWholeText();

    // --- extension points, in slot order
    virtual int ViewLineCount() const;
    virtual int ViewLineLength(int line) const;
    virtual int ViewLineWidth(int line);
    virtual const char* ViewLineText(int line) const;
    virtual std::uint32_t ViewLineFlags(int line) const;
    virtual void CopyRangeText(const CPoint& start, const CPoint& end, std::string& text) const;
    virtual bool ClipboardHasText() const;
    virtual bool WriteClipboardText(std::string_view text);
    virtual bool ReadClipboardText(std::string& text);
    // The selected text for a drag (nothing when the selection is empty); remembers the
    // dragged range.
    virtual std::optional<std::string> MakeDragData();
    virtual int AllowedDragEffects() const { return DROPEFFECT_COPY; }
    virtual void OnDragFinished(int effect) { (void)effect; }
    virtual COLORREF ColorOf(int colorIndex) const;
    virtual COLORREF BackColorOf(int colorIndex) const;
    virtual void LineHighlight(int line, COLORREF& back, COLORREF& text, bool& fillToEdge) const;
    virtual bool IsItalicIndex(int colorIndex) const {
        (void)colorIndex;
        return false;
    }
    virtual bool IsBoldIndex(int colorIndex) const {
        (void)colorIndex;
        return false;
    }
    virtual void PaintLine(Surface& dc, const CRect& rect, int line);
    virtual void PaintMargin(Surface& dc, const CRect& rect, int line);
    // The line parser. With `blocks` it appends colour runs (room: 3 per character) and
    // leaves their number in `count`; without, it only computes the cookie. Returns the
    // cookie at the end of the line; `cookie` is the one at the end of the line before.
    virtual std::uint32_t ColorizeLine(std::uint32_t cookie, int line, TextBlock* blocks,
                                       int& count);
    virtual CTextBuffer* DefaultBuffer() { return nullptr; }

protected:
    // Characters [begin, end) of a line.
    struct CharSpan {
        int begin = 0;
        int end = kWholeLine;
    };
    static constexpr int kWholeLine = 0x7FFFFFFF;
    // While ColorizeLine makes runs for drawing, the characters the window can show: a
    // parser may leave the runs outside them out, but not the cookie. The whole line at
    // every other time.
    const CharSpan& DrawnChars() const { return drawnChars; }
    // While ColorizeLine makes runs for drawing, whether the cookie it returns is used:
    // not when the line's cookie is already known from an earlier drawing.
    bool DrawnCookieWanted() const { return drawnCookieWanted; }

    // Where the next run of text goes: pixel position and display column.
    struct Pen {
        int x = 0;
        int y = 0;
        int column = 0;
    };

    WindowHost& host;

    ViewSearch search;

    // Fields, in the order the class has always kept them.
    std::unique_ptr<OffscreenSurface> lineCache;
    int lineHeight = -1;
    int charWidth = -1;
    int tabSize = 4;
    int visibleLines = -1;
    int visibleColumns = -1;
    int widestLine = -1;
    int idealColumn = -1;
    bool focused = false;
    CPoint anchorPos;
    LOGFONTA baseFont{};
    std::unique_ptr<Font> fonts[4];
    // Entries below `cookiesKnown` hold the parser's end-of-line cookie; the others are
    // unknown. Known entries always form a prefix (a line is parsed only after every
    // line above it), so forgetting everything from a line on is a single store.
    std::unique_ptr<std::uint32_t[]> cookies;
    int cookieCount = 0;
    int cookiesKnown = 0;
    // For a known entry: it is what the drawing pass returns for the line from the entry
    // before it, so painting the line again would store the same value.
    std::vector<bool> cookieDrawn;
    int lineWidthCount = 0;
    std::unique_ptr<int[]> lineWidths;  // negative = unknown
    bool preparingDrag = false;
    bool draggingText = false;
    bool dragSelecting = false;
    bool wordSelecting = false;
    bool lineSelecting = false;
    int dragTimer = 0;
    CPoint drawSelStart, drawSelEnd;
    CPoint cursorPos;
    CPoint selStart, selEnd;
    std::unique_ptr<ImageList> marginIcons;
    bool marginIconsTried = false;
    CTextBuffer* buffer = nullptr;
    std::span<const Accelerator> accelerators;
    bool horzBarLocked = false;
    CPoint draggedBegin, draggedEnd;
    bool showInactiveSelection = false;
    int printPageCount = 0;
    std::vector<int> pageStartLines;
    std::unique_ptr<Font> printFont;
    int printLineHeight = 0;
    bool printHeader = false;
    bool printFooter = true;
    CRect printArea;
    CRect printTextRect;
    int topLine = 0;
    int firstColumn = 0;

    // The widest cached width and how many lines have it, kept while every width is known
    // except those of `widthsToAdd` (lines changed since), so that a change to one line
    // finds the widest line again without measuring every line.
    bool widthSummaryValid = false;
    int widthSummaryMax = 0;
    int widthSummaryCount = 0;
    std::vector<int> widthsToAdd;

    // Paint scratch, reused from row to row so painting does not allocate.
    std::unique_ptr<TextBlock[]> blockScratch;
    std::size_t blockRoom = 0;
    CharSpan drawnChars;
    // The horizontal extent of the area being painted, in row coordinates.
    int paintLeft = std::numeric_limits<int>::min();
    int paintRight = std::numeric_limits<int>::max();
    bool drawnCookieWanted = true;
    std::string expandScratch;

    // The cookie entry of a line, or kUnknownCookie (for tests and diagnostics).
    std::uint32_t CachedCookie(int line) const {
        return line >= 0 && line < cookiesKnown ? cookies[line] : kUnknownCookie;
    }

private:
    void ResetFields();
    bool HasLine(int line) const;
    void ReleaseFonts();
    void MeasureCharCell();
    void EnsureCookies();
    // Whether every character of a long line takes one column, so that columns and
    // character indexes are the same (known from its width).
    bool OneColumnPerChar(int line);
    static constexpr int kLongLine = 4096;
    void ForgetCookiesFrom(int line);
    void ForgetWidthsFrom(int line);
    // A single line's width is forgotten: the widest-line summary drops it for now.
    void ForgetWidthOf(int line);
    void ForgetWidthSummary();
    // The widest line from the summary and the lines changed since; false when the
    // summary cannot tell and every line must be measured.
    bool WidestFromSummary(int& widest);
    // Parses a line with blocks for drawing, stores the cookie it returns and gives the
    // number of blocks (in blockScratch), exact for the characters in `shown`.
    int ParseForDrawing(int line, int length, CharSpan shown);
    // The same parse without storing anything: the cookie (when wanted), and the number
    // of blocks.
    std::uint32_t ColorizeForDrawing(int line, int length, CharSpan shown, bool cookieWanted,
                                     int& count);
    // After a change inside `line`: whether the cookie drawing it gives is still the one
    // stored for it, so that the lines below keep their colours.
    bool KeepsDrawnCookie(int line);
    void StoreDrawnCookie(int line, std::uint32_t cookie);
    // What painting a row does to the caches, for a row outside the area being painted.
    void RefreshRowCaches(int line);
    // Expands tabs of chars[0, count) starting at display column `column`, writing at
    // most `maxCells` cells to `out`; returns the number of columns of the whole stretch.
    int ExpandStretch(const char* chars, int count, int column, int maxCells,
                      std::string& out) const;
    // The display cells [fromCell, toCell) of chars[0, count), which start at `column`.
    void ExpandCells(const char* chars, int count, int column, int fromCell, int toCell,
                     std::string& out) const;
    // The column reached after chars[0, count) when they start at `column`.
    int ColumnsOf(const char* chars, int count, int column) const;
    // The largest char index of a line whose column is at most `column`.
    int LastCharAtOrBeforeColumn(const char* chars, int length, int column) const;
    bool SelectionPainted() const { return focused || showInactiveSelection; }
    void PrepareSlot(Surface& dc, int slot, COLORREF lineText);
    void PaintRun(Surface& dc, Pen& pen, const CRect& rect, int slot, const char* chars, int offset,
                  int count, int line);
    void PaintRunText(Surface& dc, Pen& pen, const CRect& rect, const char* chars, int offset,
                      int count);

    // Scrolling helpers: move the pixels by whole rows or columns.
    void ScrollRows(int oldTop, int newTop);
    void ScrollColumns(int oldFirst, int newFirst);
    void SetTopLine(int newTop, bool updateNow);
    // Scrolls to the first column `newFirst`, clamped to the text, moving the pixels and
    // the caret; false when the column stays. The caller updates the scroll bar.
    bool ScrollToColumn(int newFirst, bool updateNow);
    void FinishMove(bool extend, bool setIdealColumn);
    void CollapseOrStay(bool toStart, bool extend, bool& collapsed);
    CPoint LineEndWithBreak(int line) const;
    void StartMouseSelection(bool words, bool lines);
    void WordRange(CPoint n, CPoint& start, CPoint& end);
    void StartTextDrag();
};
