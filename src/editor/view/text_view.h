#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/buffer_view.h"
#include "editor/view/caret_selection.h"
#include "editor/view/line_caches.h"
#include "editor/view/line_coloring.h"
#include "editor/view/row_painter.h"
#include "editor/text/tab_columns.h"
#include "editor/view/text_block.h"
#include "editor/view/text_view_commands.h"
#include "platform/colorref.h"
#include "platform/geometry.h"
#include "platform/logfont.h"
#include "platform/surface.h"
#include "platform/text_encoding.h"
#include "platform/window_host.h"
#include "res/color_slots.h"

class CTextBuffer;

// The read-only view of a CTextBuffer: a grid of fixed-width cells, one row per line,
// with a selection margin at the left. It draws, scrolls, moves a caret, selects and
// copies. It is composed of parts with their own state: the caret and selection
// (CCaretSelection), the per-line caches with the parse state shared by the text's views
// (CLineCaches), and the row painter (CRowPainter); the view wires them to the buffer and
// to the window it lives in, reached through `host`. It paints only into the Surface
// handed to OnDraw. Its handlers are split by concern over text_view*.cpp.
class CTextView : public CBufferView, private CaretText {
public:
    // The colour slots, also as CTextView::CI_... for the view's own use.
    using enum ColorIndex;

    // A cookie entry's mark for "not computed yet"; a parser never returns it.
    static constexpr std::uint32_t kUnknownCookie = CDocumentColoring::kUnknownCookie;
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

    // --- keys and commands, both through the view's command table (Commands())
    // Offers a key to the view's accelerator table; a key found there is consumed.
    bool PreTranslateKey(int key, int modifiers) { return commands.TranslateKey(key, modifiers); }
    // A typed character (a code point; 13 for Enter).
    virtual void OnChar(char32_t ch) { (void)ch; }
    // Carries out `id`, enabled or not; false when the view has no handler for it.
    bool OnCommand(int id) { return commands.OnCmdMsg(id); }
    // True when the view has an update rule for `id`, which then sets `enabled`.
    bool OnUpdateCommand(int id, bool& enabled) { return commands.RuleEnables(id, enabled); }

    // --- buffer
    void ConnectBuffer(CTextBuffer* buf);
    void DisconnectBuffer();
    CTextBuffer* Buffer() const { return buffer; }
    // Back to the top of the text, caret and selection reset; with `keepLineCaches`, what
    // is known of the lines' widths stays.
    void ResetViewState(bool keepLineCaches = false);
    void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override;

    // --- colouring: how lines are parsed (none: plain text). The parse state is kept
    // with the text, shared by every view of it that colours alike.
    void SetLineColoring(std::shared_ptr<CLineColoring> coloring);
    CLineCaches& Caches() { return caches; }
    const CLineCaches& Caches() const { return caches; }

    // --- fonts and metrics
    void ApplyFont(const LOGFONTA& lf);
    const LOGFONTA& BaseFont() const { return baseFont; }
    Font* FontFor(bool italic, bool bold);
    int LineHeight();
    int CharWidth();
    static constexpr int TabSize() { return tab_columns::kTabSize; }
    static constexpr int MarginWidth() { return 20; }
    int VisibleLineCount();
    int VisibleColumnCount();
    int WidestLine() { return caches.WidestLine(); }
    int TopLine() const { return topLine; }
    int FirstColumn() const { return firstColumn; }

    // --- tab expansion and the parser cookies
    int ColumnOf(int line, int charIndex) override;
    int CharAtColumn(int line, int column) override;
    // The display form of `count` characters from `offset`: tabs become blanks as wide
    // as they are in the whole line (`chars` is the line from its start).
    void ExpandTabs(const char* chars, int offset, int count, std::string& out) const;
    std::uint32_t EndCookie(int line) { return caches.EndCookie(line); }
    void InvalidateLineSpan(int first, int last);

    // --- scroll bars
    void SyncVertScrollBar(bool positionOnly);
    void SyncHorzScrollBar(bool positionOnly);

    // --- the window and the command table
    WindowHost& Host() const { return host; }
    TextViewCommands& Commands() { return commands; }

    // --- caret and selection
    const CCaretSelection& Selection() const { return caret; }
    CPoint CursorPos() const { return caret.Cursor(); }
    CPoint AnchorPos() const { return caret.Anchor(); }
    void PlaceCursor(CPoint pt);
    // The cursor at `pt`, the column Up and Down aim at left as it was (a found match).
    void MoveCursorKeepingColumn(CPoint pt);
    void PlaceAnchor(CPoint pt) { caret.SetAnchor(pt); }
    void SelectRange(CPoint start, CPoint end);
    void SelectionBounds(CPoint& start, CPoint& end) const { caret.Bounds(start, end); }
    bool HasSelection() const { return caret.HasSelection(); }
    bool SelectionContains(CPoint pt) const { return caret.Contains(pt); }
    bool IsFocused() const { return focused; }
    // The selection shows while the view has the focus, and without it when asked to.
    void ShowInactiveSelection(bool show);
    bool SelectionPainted() const { return focused || showInactiveSelection; }
    void RefreshCaret();
    void ScrollIntoView(CPoint pt);
    CPoint TextToPoint(CPoint pt);
    CPoint PointToText(CPoint p);
    CPoint NudgeHalfChar(CPoint p);
    CPoint WordStartAt(CPoint pt) const { return CCaretSelection::WordStartAt(*this, pt); }
    CPoint WordEndAt(CPoint pt) const { return CCaretSelection::WordEndAt(*this, pt); }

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
    // Scrolls so that `line` (clamped to the text) is the top line.
    void ScrollToTopLine(int line);

    // --- numbered bookmarks 0 to 9, kept in the buffer's line flags
    void ToggleBookmark(int n);
    void GoToBookmark(int n);

    // --- mouse selection in progress
    bool IsMouseSelecting() const { return dragSelecting; }

    // --- clipboard and whole-text selection
    void CopySelection();
    void SelectWholeText();

    // --- the text as the view shows it
    // How its bytes are characters: the buffer's encoding.
    TextEncoding Encoding() const override;
    // The character boundaries after and before `x` in a line; the line's ends past them.
    int NextCharPos(int line, int x) const;
    int PrevCharPos(int line, int x) const;
    int ViewLineCount() const;
    int ViewLineLength(int line) const;
    int ViewLineWidth(int line) { return caches.LineWidth(line); }
    const char* ViewLineText(int line) const;
    std::uint32_t ViewLineFlags(int line) const;

    // --- extension points
    virtual void CopyRangeText(const CPoint& start, const CPoint& end, std::string& text) const;
    virtual bool ClipboardHasText() const;
    // The text is the document's bytes; the clipboard carries it as Unicode with LF
    // breaks. Reading gives the clipboard text in the document's encoding, and refuses
    // (with a message) text that holds a NUL.
    virtual bool WriteClipboardText(std::string_view text);
    virtual bool ReadClipboardText(std::string& text);
    // Document bytes as clipboard or drag text: Unicode with LF breaks.
    std::u16string ToUnicodeText(std::string_view text) const;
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
    virtual void PaintLine(Surface& dc, const CRect& rect, int line) {
        painter.PaintLine(dc, rect, line);
    }
    virtual void PaintMargin(Surface& dc, const CRect& rect, int line) {
        painter.PaintMargin(dc, rect, line);
    }
    virtual CTextBuffer* DefaultBuffer() { return nullptr; }

protected:
    WindowHost& host;

    // For the editing view: the text being dragged out, while the drag runs.
    bool IsPreparingDrag() const { return preparingDrag; }
    bool IsDraggingText() const { return draggingText; }
    void DraggedRange(CPoint& begin, CPoint& end) const {
        begin = draggedBegin;
        end = draggedEnd;
    }
    // While set, a change of the widest line leaves the horizontal bar alone (a block of
    // changes updates it once at the end).
    void LockHorzBar(bool locked) { horzBarLocked = locked; }

private:
    // CaretText: what caret movement reads.
    int LineCount() const override { return ViewLineCount(); }
    int LineLength(int line) const override { return ViewLineLength(line); }
    const char* LineText(int line) const override { return ViewLineText(line); }

    void ResetFields();
    bool HasLine(int line) const;
    void ReleaseFonts();
    void MeasureCharCell();

    // Scrolling helpers: move the pixels by whole rows or columns.
    void ScrollRows(int oldTop, int newTop);
    // Lines came (shift > 0) or went (shift < 0) at a change ending at `last`: the rows
    // below it move with their lines.
    void MoveRowsBelow(int last, int shift);
    void ScrollColumns(int oldFirst, int newFirst);
    void SetTopLine(int newTop, bool updateNow);
    // Scrolls to the first column `newFirst`, clamped to the text, moving the pixels and
    // the caret; false when the column stays. The caller updates the scroll bar.
    bool ScrollToColumn(int newFirst, bool updateNow);
    void FinishMove(bool extend, bool setIdealColumn);
    CPoint LineEndWithBreak(int line) const;
    void StartMouseSelection(bool words, bool lines);
    void WordRange(CPoint n, CPoint& start, CPoint& end);
    void StartTextDrag();

    // The parts.
    CCaretSelection caret;
    CLineCaches caches;
    CRowPainter painter{*this, host};
    std::shared_ptr<CLineColoring> coloring;

    CTextBuffer* buffer = nullptr;
    TextViewCommands commands{*this};

    // Fonts and metrics (-1: not measured yet).
    LOGFONTA baseFont{};
    std::unique_ptr<Font> fonts[4];
    int lineHeight = -1;
    int charWidth = -1;
    int visibleLines = -1;
    int visibleColumns = -1;
    // The one-row off-screen surface rows are drawn into.
    std::unique_ptr<OffscreenSurface> lineCache;

    // Scrolling and focus.
    int topLine = 0;
    int firstColumn = 0;
    bool focused = false;
    bool showInactiveSelection = false;
    bool horzBarLocked = false;

    // Mouse selection and dragging text out.
    bool preparingDrag = false;
    bool draggingText = false;
    bool dragSelecting = false;
    bool wordSelecting = false;
    bool lineSelecting = false;
    int dragTimer = 0;
    CPoint draggedBegin, draggedEnd;
};
