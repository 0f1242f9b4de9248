#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/buffer_view.h"
#include "editor/view/caret_mover.h"
#include "editor/view/caret_selection.h"
#include "editor/view/line_caches.h"
#include "editor/view/line_coloring.h"
#include "editor/view/mouse_selection.h"
#include "editor/view/row_painter.h"
#include "editor/view/view_metrics.h"
#include "editor/view/view_scroller.h"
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
// (CCaretSelection) and its movement commands (CCaretMover), the fonts and cell metrics
// (CViewMetrics), the scroller (CViewScroller), selecting and dragging with the mouse
// (CMouseSelection), the per-line caches with the column map and the parse state shared
// by the text's views (CLineCaches), and the row painter (CRowPainter); the view wires
// them to the buffer and to the window it lives in, reached through `host`. It paints
// only into the Surface handed to OnDraw.
class CTextView : public CBufferView, private CaretText {
public:
    // The colour slots, also as CTextView::CI_... for the view's own use.
    using enum ColorIndex;

    // A cookie entry's mark for "not computed yet"; a parser never returns it.
    static constexpr std::uint32_t kUnknownCookie = CDocumentColoring::kUnknownCookie;
    // "No colour" in LineHighlight.
    static constexpr COLORREF kNoColor = 0xFFFFFFFFu;
    static constexpr int kDragTimerId = CMouseSelection::kDragTimerId;
    static constexpr int kDragTimerInterval = CMouseSelection::kDragTimerInterval;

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
    virtual void OnVScroll(int code, int pos) { scroller.OnVScroll(code, pos); }
    virtual void OnHScroll(int code, int pos) { scroller.OnHScroll(code, pos); }

    // --- mouse, client coordinates; Shift and Ctrl come from the host
    virtual void OnLButtonDown(CPoint p) { mouse.OnLButtonDown(p); }
    virtual void OnMouseMove(CPoint p) { mouse.OnMouseMove(p); }
    virtual void OnLButtonUp(CPoint p) { mouse.OnLButtonUp(p); }
    virtual void OnLButtonDblClk(CPoint p) { mouse.OnLButtonDblClk(p); }
    virtual void OnRButtonDown(CPoint p) { mouse.OnRButtonDown(p); }
    virtual void OnRButtonUp(CPoint p) { (void)p; }
    // The middle button: the editing view pastes the desktop's selection there.
    virtual void OnMButtonDown(CPoint p) { (void)p; }
    // The context menu at a client point (below the top-left corner when asked for from
    // the keyboard); false when the view has none, so the request goes to the windows
    // around it.
    virtual bool OnContextMenu(CPoint clientPoint, bool fromKeyboard) {
        (void)clientPoint;
        (void)fromKeyboard;
        return false;
    }
    virtual void OnTimer(int id) { mouse.OnTimer(id); }
    virtual void OnSetCursor(CPoint p) { mouse.OnSetCursor(p); }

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
    const LOGFONTA& BaseFont() const { return metrics.BaseFont(); }
    Font* FontFor(bool italic, bool bold) { return metrics.FontFor(italic, bold); }
    int LineHeight() { return metrics.LineHeight(); }
    int CharWidth() { return metrics.CharWidth(); }
    // The columns between tab stops, for drawing, the caret, the mouse, printing and the
    // blanks Tab inserts.
    int TabSize() const { return caches.TabWidth(); }
    // A width outside tab_columns::kMinTabWidth..kMaxTabWidth is taken as the default. A
    // change lays the text out again at once; the caret keeps its character.
    void SetTabSize(int width);
    int MarginWidth() const { return metrics.MarginWidth(); }
    // The line numbers' column, 0 when they are not shown.
    int NumbersWidth() const { return metrics.NumbersWidth(); }
    // Whether line numbers are shown left of the selection margin; none by default.
    virtual bool ShowsLineNumbers() const { return false; }
    // Sizes the numbers' column for the text's line count (as wide as its largest number)
    // and repaints when it changed.
    void UpdateNumbersWidth();
    int VisibleLineCount() { return metrics.VisibleLineCount(); }
    int VisibleColumnCount() { return metrics.VisibleColumnCount(); }
    int WidestLine() { return caches.WidestLine(); }
    int TopLine() const { return scroller.TopLine(); }
    int FirstColumn() const { return scroller.FirstColumn(); }

    // --- tab expansion and the parser cookies
    int ColumnOf(int line, int charIndex) override;
    int CharAtColumn(int line, int column) override;
    // The display form of `count` characters from `offset`: tabs become blanks as wide
    // as they are in the whole line (`chars` is the line from its start).
    void ExpandTabs(const char* chars, int offset, int count, std::string& out) const;
    std::uint32_t EndCookie(int line) { return caches.EndCookie(line); }
    void InvalidateLineSpan(int first, int last) { scroller.InvalidateLineSpan(first, last); }

    // --- scroll bars
    void SyncVertScrollBar(bool positionOnly) { scroller.SyncVertScrollBar(positionOnly); }
    void SyncHorzScrollBar(bool positionOnly) { scroller.SyncHorzScrollBar(positionOnly); }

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
    // Told after the caret was put somewhere, whatever moved it.
    virtual void CaretPlaced() {}
    void ScrollIntoView(CPoint pt) { scroller.ScrollIntoView(pt); }
    CPoint TextToPoint(CPoint pt) { return scroller.TextToPoint(pt); }
    CPoint PointToText(CPoint p) { return scroller.PointToText(p); }
    CPoint NudgeHalfChar(CPoint p) {
        p.x += CharWidth() / 2;
        return p;
    }
    CPoint WordStartAt(CPoint pt) const { return CCaretSelection::WordStartAt(*this, pt); }
    CPoint WordEndAt(CPoint pt) const { return CCaretSelection::WordEndAt(*this, pt); }

    // --- movement commands (extend: move the cursor and keep the anchor)
    void CaretLeft(bool extend) { mover.Left(extend); }
    void CaretRight(bool extend) { mover.Right(extend); }
    void CaretWordLeft(bool extend) { mover.WordLeft(extend); }
    void CaretWordRight(bool extend) { mover.WordRight(extend); }
    void CaretUp(bool extend) { mover.Up(extend); }
    void CaretDown(bool extend) { mover.Down(extend); }
    void CaretPageUp(bool extend) { mover.PageUp(extend); }
    void CaretPageDown(bool extend) { mover.PageDown(extend); }
    void CaretLineEnd(bool extend) { mover.LineEnd(extend); }
    void CaretLineStart(bool extend) { mover.LineStart(extend); }
    void CaretTextStart(bool extend) { mover.TextStart(extend); }
    void CaretTextEnd(bool extend) { mover.TextEnd(extend); }
    void ScrollLineUp() { scroller.ScrollLineUp(); }
    void ScrollLineDown() { scroller.ScrollLineDown(); }
    // Scrolls so that `line` (clamped to the text) is the top line.
    void ScrollToTopLine(int line) { scroller.ScrollToTopLine(line); }

    // --- numbered bookmarks 0 to 9, kept in the buffer's line flags
    void ToggleBookmark(int n);
    void GoToBookmark(int n);

    // --- mouse selection in progress
    bool IsMouseSelecting() const { return mouse.IsSelecting(); }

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
    // Pasted Unicode text in the document's encoding; false, with a message naming `what`
    // ("clipboard text"), when it holds a NUL.
    bool PastedText(std::u16string_view unicode, std::string_view what, std::string& text);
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
    // Parts of a line drawn on the selection margin's colour (a matching tag's names): up
    // to `max` spans in `spans`, their count returned.
    virtual int MarkedSpans(int line, CharSpan* spans, int max) {
        (void)line;
        (void)spans;
        (void)max;
        return 0;
    }
    // A caret as wide as a character cell, for a mode that types over the text.
    virtual bool BlockCaret() const { return false; }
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
    bool IsPreparingDrag() const { return mouse.IsPreparingDrag(); }
    bool IsDraggingText() const { return mouse.IsDraggingText(); }
    void DraggedRange(CPoint& begin, CPoint& end) const { mouse.DraggedRange(begin, end); }
    // While set, a change of the widest line leaves the horizontal bar alone (a block of
    // changes updates it once at the end).
    void LockHorzBar(bool locked) { scroller.LockHorzBar(locked); }

private:
    // CaretText: what caret movement reads.
    int LineCount() const override { return ViewLineCount(); }
    int LineLength(int line) const override { return ViewLineLength(line); }
    const char* LineText(int line) const override { return ViewLineText(line); }

    void ResetFields();
    bool HasLine(int line) const;

    // The parts.
    CCaretSelection caret;
    CLineCaches caches;
    CViewMetrics metrics{host};
    CViewScroller scroller{*this, host};
    CMouseSelection mouse{*this, host, caret, scroller};
    CCaretMover mover{*this, *this, caret, scroller};
    CRowPainter painter{*this, host};
    std::shared_ptr<CLineColoring> coloring;

    CTextBuffer* buffer = nullptr;
    TextViewCommands commands{*this};

    // Focus.
    bool focused = false;
    bool showInactiveSelection = false;
};
