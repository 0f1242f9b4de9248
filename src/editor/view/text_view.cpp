#include "editor/view/text_view.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"
#include "platform/system_colors.h"
#include "res/command_ids.h"

CTextView::CTextView(WindowHost& host) : host(host) {
    // The window does not exist yet, so there is no caret to refresh.
    ResetFields();
}

CTextView::~CTextView() {
    // A view destroyed without its window being destroyed first must not stay in the
    // buffer's list, or the next change would notify a dead object.
    if (buffer) buffer->DetachView(this);
}

// --- window life

void CTextView::OnCreate() {
    metrics.SetDefaultFont();
    commands.SetKeys(TextViewAccelerators());
}

void CTextView::OnInitialUpdate() { ConnectBuffer(nullptr); }

void CTextView::OnDestroy() {
    DisconnectBuffer();
    commands.SetKeys({});
    metrics.Release();
}

void CTextView::OnSize() {
    metrics.ForgetSize();
    SyncVertScrollBar(false);
    SyncHorzScrollBar(false);
}

void CTextView::OnSysColorChange() { host.InvalidateRect(nullptr, true); }

// --- state

void CTextView::ResetFields() {
    scroller.Reset();
    metrics.Forget();
    caret.Reset();
    painter.ForgetIcons();
    mouse.ForgetSelecting();
    commands.ViewReset();
    showInactiveSelection = false;
}

void CTextView::ResetViewState(bool keepLineCaches) {
    ResetFields();
    if (!keepLineCaches) caches.Forget();
    if (host.WindowExists()) RefreshCaret();
}

void CTextView::ConnectBuffer(CTextBuffer* buf) {
    if (!buf) buf = DefaultBuffer();
    // Connected to this buffer already, the caches have followed every change to it: a
    // second initial update (the window's, after the file was read) keeps them, instead of
    // measuring a huge text again.
    const bool same = buf && buf == buffer;
    if (!same) {
        if (buffer) buffer->DetachView(this);
        buffer = buf;
        // The shared parse state is one of the buffer's document listeners, which hear of
        // each change before any view does.
        caches.Connect(buffer, coloring);
        if (buffer) buffer->AttachView(this);
    }
    ResetViewState(same);
    UpdateNumbersWidth();
    SyncVertScrollBar(false);
    SyncHorzScrollBar(false);
}

void CTextView::DisconnectBuffer() {
    if (!buffer) return;
    buffer->DetachView(this);
    buffer = nullptr;
    caches.Connect(nullptr, nullptr);
    ResetViewState();
}

void CTextView::SetLineColoring(std::shared_ptr<CLineColoring> lineColoring) {
    coloring = std::move(lineColoring);
    if (!buffer) return;
    // The cookies of the old colouring mean nothing to the new one.
    buffer->DetachView(this);
    caches.Connect(buffer, coloring);
    buffer->AttachView(this);
    if (host.WindowExists()) host.InvalidateRect(nullptr, true);
}

// --- fonts

void CTextView::ApplyFont(const LOGFONTA& lf) {
    metrics.ApplyFont(lf);
    // The numbers' column is as wide as its digits in this font.
    metrics.SetNumbersWidth(0);
    UpdateNumbersWidth();
    if (host.WindowExists()) {
        SyncVertScrollBar(false);
        SyncHorzScrollBar(false);
        host.InvalidateRect(nullptr, true);
    }
}

// --- tab expansion

void CTextView::SetTabSize(int width) {
    if (width < tab_columns::kMinTabWidth || width > tab_columns::kMaxTabWidth)
        width = tab_columns::kDefaultTabWidth;
    if (width == caches.TabWidth()) return;
    // A caret in sight stays in sight; one scrolled away is left there.
    const CPoint cursor = caret.Cursor();
    bool caretInSight = false;
    if (host.WindowExists() && cursor.y >= TopLine() && cursor.y < TopLine() + VisibleLineCount()) {
        const int column = ColumnOf(cursor.y, cursor.x);
        caretInSight = column >= FirstColumn() && column <= FirstColumn() + VisibleColumnCount();
    }
    caches.SetTabWidth(width);
    // Up and Down aim at the column the caret's character has now.
    caret.SetIdealColumn(ColumnOf(cursor.y, cursor.x));
    if (!host.WindowExists()) return;
    SyncHorzScrollBar(false);
    // Narrower lines leave no columns past the widest one's end in view.
    if (FirstColumn() > std::max(0, WidestLine() - VisibleColumnCount() + 1))
        OnHScroll(SB_BOTTOM, 0);
    if (caretInSight) ScrollIntoView(cursor);
    RefreshCaret();
    host.InvalidateRect(nullptr, true);
}

// Others may ask for a position past the line's end (its column is the line's width); the
// caches take only positions in the line.
int CTextView::ColumnOf(int line, int charIndex) {
    return caches.ColumnAt(line, std::clamp(charIndex, 0, ViewLineLength(line)));
}

int CTextView::CharAtColumn(int line, int column) {
    return caches.CharAtColumn(line, column, ColumnSnap::VerticalMove);
}

void CTextView::ExpandTabs(const char* chars, int offset, int count, std::string& out) const {
    out.clear();
    if (count <= 0) return;
    int column = offset > 0 ? tab_columns::Advance(chars, offset, 0, TabSize(), Encoding()) : 0;
    tab_columns::ExpandStretch(chars + offset, count, column, std::numeric_limits<int>::max(),
                               TabSize(), Encoding(), out);
}

// --- focus

void CTextView::OnSetFocus() {
    focused = true;
    if (HasSelection()) InvalidateLineSpan(caret.SelStart().y, caret.SelEnd().y);
    RefreshCaret();
}

void CTextView::OnKillFocus() {
    focused = false;
    RefreshCaret();
    if (HasSelection()) InvalidateLineSpan(caret.SelStart().y, caret.SelEnd().y);
    mouse.CancelSelecting();
}

// --- caret and selection

void CTextView::PlaceCursor(CPoint pt) {
    caret.SetCursor(pt);
    caret.SetIdealColumn(ColumnOf(pt.y, pt.x));
    RefreshCaret();
}

void CTextView::MoveCursorKeepingColumn(CPoint pt) {
    caret.SetCursor(pt);
    RefreshCaret();
}

void CTextView::SelectRange(CPoint start, CPoint end) {
    CPoint oldStart = caret.SelStart();
    CPoint oldEnd = caret.SelEnd();
    if (start == oldStart) {
        if (end != oldEnd) InvalidateLineSpan(end.y, oldEnd.y);
    } else {
        InvalidateLineSpan(start.y, end.y);
        InvalidateLineSpan(oldStart.y, oldEnd.y);
    }
    caret.SetSelection(start, end);
}

void CTextView::RefreshCaret() {
    CPoint cursor = caret.Cursor();
    if (focused && ColumnOf(cursor.y, cursor.x) >= FirstColumn()) {
        host.CreateSolidCaret(BlockCaret() ? CharWidth() : 2, LineHeight());
        host.SetCaretPos(TextToPoint(cursor));
        host.ShowCaret();
    } else {
        host.HideCaret();
    }
    CaretPlaced();
}

// --- painting

// Every row is drawn into a one-row off-screen surface and copied whole to the window,
// so the window never shows a half-drawn row and nothing needs erasing first.
void CTextView::OnDraw(Surface& dc, const CRect* clip) {
    CRect client = host.GetClientRect();
    int lineCount = ViewLineCount();
    int rowHeight = LineHeight();

    OffscreenSurface* rowSurface = metrics.RowSurface(dc, client.Width());

    CRect marginCell(0, 0, MarginWidth(), rowHeight);
    CRect textCell(MarginWidth(), 0, client.Width(), rowHeight);
    // Rows are drawn only as wide as the area to paint, in row coordinates.
    if (clip) painter.SetPaintArea(clip->left - client.left, clip->right - client.left);
    for (int y = client.top, line = TopLine(); y < client.bottom; y += rowHeight, ++line) {
        int shown = line < lineCount ? line : -1;
        if (clip && (y >= clip->bottom || y + rowHeight <= clip->top)) {
            // The window would cut this row away, so it is not drawn; but its colours
            // feed the rows below, so the caches still take what drawing it would give.
            if (shown != -1) caches.RefreshDrawn(shown);
            continue;
        }
        if (rowSurface) {
            PaintMargin(*rowSurface, marginCell, shown);
            PaintLine(*rowSurface, textCell, shown);
            dc.Blit(*rowSurface, client.left, y);
        } else {
            // Without an off-screen surface, paint the row in place.
            CRect margin(client.left, y, client.left + MarginWidth(), y + rowHeight);
            CRect text(client.left + MarginWidth(), y, client.right, y + rowHeight);
            PaintMargin(dc, margin, shown);
            PaintLine(dc, text, shown);
        }
    }
    painter.ResetPaintArea();
}

// --- changes of the text

void CTextView::OnBufferChanged(CBufferView*, const CPositionUpdate* adjust, std::uint32_t flags,
                                int line) {
    if (flags & UF_RESET) {
        ResetViewState();
        UpdateNumbersWidth();
        SyncVertScrollBar(false);
        SyncHorzScrollBar(false);
        return;
    }
    CLineCaches::Rows stale = caches.OnTextChanged(flags, line, adjust);
    scroller.FollowChange(stale);

    if (adjust) {
        CPoint cursor = caret.Cursor();
        CPoint anchor = caret.Anchor();
        CPoint start = caret.SelStart();
        CPoint end = caret.SelEnd();
        for (CPoint* pt : {&cursor, &anchor, &start, &end}) adjust->AdjustPoint(*pt);
        caret.SetCursor(cursor);
        caret.SetAnchor(anchor);
        caret.SetSelection(start, end);
        mouse.AdjustDragged(*adjust);
        scroller.AdjustTopLine(*adjust);
        RefreshCaret();
    }
    if (flags & UF_VERTRANGE) SyncVertScrollBar(false);
    if (flags & UF_HORZRANGE) {
        caches.ForgetWidest();
        if (!scroller.HorzBarLocked()) SyncHorzScrollBar(false);
    }
    // A line count that gains or loses a digit widens or narrows the numbers.
    if (NumbersWidth() != 0 || ShowsLineNumbers()) UpdateNumbersWidth();
}

void CTextView::UpdateNumbersWidth() {
    int width = 0;
    if (ShowsLineNumbers() && host.WindowExists()) {
        int digits = 1;
        for (int n = ViewLineCount(); n >= 10; n /= 10) ++digits;
        width = (digits + 1) * CharWidth();
    }
    if (width == NumbersWidth()) return;
    metrics.SetNumbersWidth(width);
    if (!host.WindowExists()) return;
    SyncHorzScrollBar(false);
    host.InvalidateRect(nullptr, true);
    RefreshCaret();
}

// --- clipboard and whole text

void CTextView::CopySelection() {
    if (!HasSelection()) return;
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    std::string text;
    CopyRangeText(start, end, text);
    WriteClipboardText(text);
}

void CTextView::SelectWholeText() {
    int last = ViewLineCount() - 1;
    CPoint end(ViewLineLength(last), last);
    caret.SetCursor(end);
    SelectRange(CPoint(0, 0), end);
    RefreshCaret();
}

bool CTextView::ClipboardHasText() const { return host.ClipboardHasText(); }

std::u16string CTextView::ToUnicodeText(std::string_view text) const {
    return DecodeTextUtf16(ToClipboardText(text), Encoding());
}

bool CTextView::WriteClipboardText(std::string_view text) {
    // Plain clipboard text ends at its first NUL.
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return false;
    return host.WriteClipboardText(ToUnicodeText(text));
}

bool CTextView::ReadClipboardText(std::string& text) {
    std::u16string unicode;
    if (!host.ReadClipboardText(unicode)) return false;
    return PastedText(unicode, "clipboard text", text);
}

bool CTextView::PastedText(std::u16string_view unicode, std::string_view what,
                           std::string& text) {
    // A NUL would end the document's line there; the whole text is refused rather than
    // pasted in part. Line breaks become the document's style as the buffer inserts it.
    if (EncodeText(unicode, Encoding(), text) != EncodeStatus::HasNul) return true;
    host.MessageBox("The " + std::string(what) +
                        " contains a NUL character, which a document cannot hold. "
                        "Nothing was pasted.",
                    "", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

std::optional<std::string> CTextView::MakeDragData() {
    CPoint start;
    CPoint end;
    SelectionBounds(start, end);
    if (start == end) return std::nullopt;
    std::string text;
    CopyRangeText(start, end, text);
    mouse.SetDraggedRange(start, end);
    return text;
}

// --- extension points: base behaviour

// A buffer that has not been initialised yet has no lines; it shows like no buffer, as
// one empty line, and no line outside the buffer is ever read.
bool CTextView::HasLine(int line) const {
    return buffer && line >= 0 && line < buffer->LineCount();
}

TextEncoding CTextView::Encoding() const {
    return buffer ? buffer->Encoding() : TextEncoding::Utf8;
}

int CTextView::NextCharPos(int line, int x) const {
    return CCaretSelection::NextChar(*this, line, x);
}

int CTextView::PrevCharPos(int line, int x) const {
    return CCaretSelection::PrevChar(*this, line, x);
}

int CTextView::ViewLineCount() const {
    int count = buffer ? buffer->LineCount() : 0;
    return count > 0 ? count : 1;
}

int CTextView::ViewLineLength(int line) const {
    return HasLine(line) ? buffer->LineLength(line) : 0;
}

const char* CTextView::ViewLineText(int line) const {
    return HasLine(line) ? buffer->LineText(line) : nullptr;
}

std::uint32_t CTextView::ViewLineFlags(int line) const {
    return HasLine(line) ? buffer->LineFlags(line) : 0;
}

void CTextView::CopyRangeText(const CPoint& start, const CPoint& end, std::string& text) const {
    text.clear();
    if (HasLine(start.y) && HasLine(end.y)) buffer->RangeText(start.y, start.x, end.y, end.x, text);
}

COLORREF CTextView::ColorOf(int colorIndex) const {
    switch (colorIndex) {
        case CI_WHITESPACE:
        case CI_BKGND:
            return GetSysColor(COLOR_WINDOW);
        case CI_NORMALTEXT:
            return GetSysColor(COLOR_WINDOWTEXT);
        case CI_SELMARGIN:
            return GetSysColor(COLOR_SCROLLBAR);
        case CI_SELBKGND:
            return RGB(0, 0, 0);
        case CI_SELTEXT:
            return RGB(255, 255, 255);
        case CI_TAG:
            return RGB(0, 0, 255);
        case CI_COMMENT:
            return RGB(128, 128, 128);
        case CI_PREPROCESSOR:
            return RGB(0, 128, 192);
        default:
            return RGB(255, 0, 0);
    }
}

COLORREF CTextView::BackColorOf(int colorIndex) const {
    return GetSysColor(colorIndex == CI_SELMARGIN ? COLOR_SCROLLBAR : COLOR_WINDOW);
}

void CTextView::LineHighlight(int, COLORREF& back, COLORREF& text, bool& fillToEdge) const {
    back = kNoColor;
    text = kNoColor;
    fillToEdge = false;
}

// --- shown selection and bookmarks

void CTextView::ShowInactiveSelection(bool show) {
    if (showInactiveSelection == show) return;
    showInactiveSelection = show;
    if (host.WindowExists() && HasSelection()) host.InvalidateRect(nullptr, false);
}

void CTextView::ToggleBookmark(int n) {
    if (!buffer) return;
    const std::uint32_t bit = LN_BOOKMARK(n);
    const int line = CursorPos().y;
    // Exclusive: setting a number takes it off the line that had it. The buffer tells
    // every view which lines changed, so the margins repaint.
    buffer->ChangeLineFlag(line, bit, (ViewLineFlags(line) & bit) == 0, true);
}

void CTextView::GoToBookmark(int n) {
    if (!buffer) return;
    const int line = buffer->FindLineWithBit(LN_BOOKMARK(n));
    if (line < 0) return;
    const CPoint pt(0, line);
    PlaceCursor(pt);
    SelectRange(pt, pt);
    PlaceAnchor(pt);
    ScrollIntoView(pt);
}
