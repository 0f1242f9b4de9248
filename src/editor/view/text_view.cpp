#include "editor/view/text_view.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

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
    baseFont = LOGFONTA{};
    std::strcpy(baseFont.lfFaceName, "FixedSys");
    baseFont.lfHeight = 0;
    baseFont.lfWeight = FW_NORMAL;
    baseFont.lfItalic = 0;
    baseFont.lfCharSet = 1;
    accelerators = TextViewAccelerators();
}

void CTextView::OnInitialUpdate() { ConnectBuffer(nullptr); }

void CTextView::OnDestroy() {
    DisconnectBuffer();
    accelerators = {};
    ReleaseFonts();
    lineCache.reset();
}

void CTextView::OnSize() {
    lineCache.reset();
    visibleLines = -1;
    visibleColumns = -1;
    SyncVertScrollBar(false);
    SyncHorzScrollBar(false);
}

void CTextView::OnSysColorChange() { host.InvalidateRect(nullptr, true); }

// --- state

void CTextView::ResetFields() {
    topLine = firstColumn = 0;
    lineHeight = charWidth = -1;
    visibleLines = visibleColumns = -1;
    caret.Reset();
    painter.ForgetIcons();
    ReleaseFonts();
    // The row surface may still hold one of the released fonts.
    lineCache.reset();
    dragSelecting = false;
    horzBarLocked = false;
    search.Forget();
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
        // The shared parse state first, so that it hears of each change before this view.
        caches.Connect(buffer, coloring);
        if (buffer) buffer->AttachView(this);
    }
    ResetViewState(same);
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

// --- fonts and metrics

void CTextView::ReleaseFonts() {
    for (auto& f : fonts) f.reset();
}

void CTextView::ApplyFont(const LOGFONTA& lf) {
    baseFont = lf;
    visibleLines = visibleColumns = charWidth = lineHeight = -1;
    lineCache.reset();
    ReleaseFonts();
    if (host.WindowExists()) {
        SyncVertScrollBar(false);
        SyncHorzScrollBar(false);
        host.InvalidateRect(nullptr, true);
    }
}

Font* CTextView::FontFor(bool italic, bool bold) {
    int slot = (bold ? 1 : 0) + (italic ? 2 : 0);
    if (fonts[slot]) return fonts[slot].get();
    baseFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    baseFont.lfItalic = italic ? 1 : 0;
    fonts[slot] = host.CreateFont(baseFont);
    // The slot stays empty on failure so the next call tries again.
    return fonts[slot] ? fonts[slot].get() : host.WindowFont();
}

void CTextView::MeasureCharCell() {
    CSize extent = host.MeasureText(FontFor(false, false), "X");
    // Rows are at least as high as the 16-pixel margin icons.
    lineHeight = std::max(extent.cy, 16);
    // A font that measures no width would make every column computation divide by zero.
    charWidth = std::max(extent.cx, 1);
}

int CTextView::LineHeight() {
    if (lineHeight == -1) MeasureCharCell();
    return lineHeight;
}

int CTextView::CharWidth() {
    if (charWidth == -1) MeasureCharCell();
    return charWidth;
}

int CTextView::VisibleLineCount() {
    if (visibleLines == -1) visibleLines = host.GetClientRect().Height() / LineHeight();
    return visibleLines;
}

int CTextView::VisibleColumnCount() {
    if (visibleColumns == -1)
        visibleColumns = (host.GetClientRect().Width() - MarginWidth()) / CharWidth();
    return visibleColumns;
}

// --- tab expansion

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
