#include "editor/text_view.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "editor/text_buffer.h"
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
    tabSize = 4;
    widestLine = visibleLines = visibleColumns = idealColumn = -1;
    anchorPos = selStart = selEnd = cursorPos = CPoint(0, 0);
    marginIcons.reset();
    marginIconsTried = false;
    ReleaseFonts();
    // The row surface may still hold one of the released fonts.
    lineCache.reset();
    cookies.reset();
    cookieCount = cookiesKnown = 0;
    std::vector<bool>().swap(cookieDrawn);
    lineWidths.reset();
    lineWidthCount = 0;
    ForgetWidthSummary();
    dragSelecting = false;
    horzBarLocked = false;
    search.Forget();
    showInactiveSelection = false;
    printHeader = false;
    printFooter = true;
}

void CTextView::ResetViewState() {
    ResetFields();
    if (host.WindowExists()) RefreshCaret();
}

void CTextView::ConnectBuffer(CTextBuffer* buf) {
    if (buffer) buffer->DetachView(this);
    if (!buf) buf = DefaultBuffer();
    buffer = buf;
    if (buffer) buffer->AttachView(this);
    ResetViewState();
    SyncVertScrollBar(false);
    SyncHorzScrollBar(false);
}

void CTextView::DisconnectBuffer() {
    if (!buffer) return;
    buffer->DetachView(this);
    buffer = nullptr;
    ResetViewState();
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

int CTextView::WidestLine() {
    if (widestLine == -1) {
        int widest = 0;
        int count = ViewLineCount();
        if (count > 0) ViewLineWidth(0);  // makes the width cache on first use
        bool direct = lineWidths && lineWidthCount == count;
        if (direct && WidestFromSummary(widest)) {
            widestLine = widest;
            return widestLine;
        }
        // Known widths are read straight from the cache: after an edit only the changed
        // lines are measured again.
        int atWidest = 0;
        for (int line = 0; line < count; ++line) {
            int width = direct && lineWidths[line] >= 0 ? lineWidths[line] : ViewLineWidth(line);
            if (width > widest) {
                widest = width;
                atWidest = 0;
            }
            if (width == widest) ++atWidest;
        }
        widestLine = widest;
        // Every width is in the cache now; the next change to a line starts from here.
        ForgetWidthSummary();
        if (direct) {
            widthSummaryValid = true;
            widthSummaryMax = widest;
            widthSummaryCount = atWidest;
        }
    }
    return widestLine;
}

void CTextView::ForgetWidthSummary() {
    widthSummaryValid = false;
    widthsToAdd.clear();
}

void CTextView::ForgetWidthOf(int line) {
    int old = lineWidths[line];
    lineWidths[line] = -1;
    if (!widthSummaryValid) return;
    // A line changed again before it was measured is in the list once, and counted
    // in the summary not at all.
    if (std::find(widthsToAdd.begin(), widthsToAdd.end(), line) != widthsToAdd.end()) return;
    if (old >= 0 && old == widthSummaryMax && --widthSummaryCount == 0) {
        ForgetWidthSummary();  // the widest line may be any other one now
        return;
    }
    widthsToAdd.push_back(line);
    // Typing changes one line at a time; a longer list is cheaper to measure afresh.
    constexpr std::size_t kMaxChangedLines = 64;
    if (widthsToAdd.size() > kMaxChangedLines) ForgetWidthSummary();
}

bool CTextView::WidestFromSummary(int& widest) {
    if (!widthSummaryValid) return false;
    for (int line : widthsToAdd) {
        int width = ViewLineWidth(line);
        if (width > widthSummaryMax) {
            widthSummaryMax = width;
            widthSummaryCount = 0;
        }
        if (width == widthSummaryMax) ++widthSummaryCount;
    }
    widthsToAdd.clear();
    widest = widthSummaryMax;
    return true;
}

// --- tab expansion

namespace {
// Columns taken by chars[0, count) starting at `column`.
int AdvanceColumns(const char* chars, int count, int column, int tab) {
    const char* p = chars;
    const char* end = chars + count;
    while (p < end) {
        // Most lines have few tabs: skip to the next one in one go.
        const void* hit = std::memchr(p, '\t', std::size_t(end - p));
        const char* t = hit ? static_cast<const char*>(hit) : end;
        column += int(t - p);
        if (t == end) break;
        column += tab - column % tab;
        p = t + 1;
    }
    return column;
}

// Steps over chars[0, count), which start at display column `col`, as long as each
// character ends at or before column `target` (a tab reaching past it stops the walk),
// a tab-free stretch at a time and never searching past `target`: a long line may go
// on far beyond it. Returns the characters passed; `col` is left where they end.
int SkipToColumn(const char* chars, int count, int tab, int& col, int target) {
    int i = 0;
    while (i < count && col < target) {
        if (chars[i] == '\t') {
            int end = col + tab - col % tab;
            if (end > target) break;
            col = end;
            ++i;
            continue;
        }
        int reach = std::min(count - i, target - col);
        const void* hit = std::memchr(chars + i, '\t', std::size_t(reach));
        int step = hit ? int(static_cast<const char*>(hit) - chars) - i : reach;
        col += step;
        i += step;
    }
    return i;
}
}  // namespace

int CTextView::ColumnOf(int line, int charIndex) {
    int length = ViewLineLength(line);
    charIndex = std::clamp(charIndex, 0, length);
    if (charIndex == 0) return 0;
    if (OneColumnPerChar(line)) return charIndex;
    return AdvanceColumns(ViewLineText(line), charIndex, 0, TabSize());
}

int CTextView::CharAtColumn(int line, int column) {
    if (column <= 0) return 0;
    int length = ViewLineLength(line);
    // Every character a cell wide: a column inside none snaps to its right side.
    if (TabSize() > 1 && OneColumnPerChar(line)) return std::min(column, length);
    const char* chars = ViewLineText(line);
    int tab = TabSize();
    int col = 0;
    for (int i = 0; i < length; ++i) {
        int end = chars[i] == '\t' ? col + tab - col % tab : col + 1;
        // A column inside a tab snaps to the nearer side of it.
        if (end >= column) return column > end - tab / 2 ? i + 1 : i;
        col = end;
    }
    return length;
}

int CTextView::ColumnsOf(const char* chars, int count, int column) const {
    return AdvanceColumns(chars, count, column, tabSize);
}

int CTextView::LastCharAtOrBeforeColumn(const char* chars, int length, int column) const {
    int col = 0;
    return SkipToColumn(chars, length, tabSize, col, column);
}

void CTextView::ExpandCells(const char* chars, int count, int column, int fromCell, int toCell,
                            std::string& out) const {
    out.clear();
    int tab = tabSize;
    int from = column + fromCell;
    int to = column + toCell;
    int col = column;
    // Up to the first cell wanted; a tab partly wanted is expanded below.
    int i = SkipToColumn(chars, count, tab, col, from);
    for (; i < count && col < to; ++i) {
        if (chars[i] == '\t') {
            int end = std::min(col + tab - col % tab, to);
            out.append(std::size_t(end - std::max(col, from)), ' ');
            col = end;
        } else {
            out.push_back(chars[i]);
            ++col;
        }
    }
}

int CTextView::ExpandStretch(const char* chars, int count, int column, int maxCells,
                             std::string& out) const {
    out.clear();
    int tab = tabSize;
    int start = column;
    int i = 0;
    for (; i < count && int(out.size()) < maxCells; ++i) {
        if (chars[i] == '\t') {
            int width = tab - column % tab;
            out.append(std::size_t(width), ' ');
            column += width;
        } else {
            out.push_back(chars[i]);
            ++column;
        }
    }
    if (int(out.size()) > maxCells) out.resize(std::size_t(std::max(maxCells, 0)));
    // The rest is not shown, but the columns it takes still count.
    if (i < count) column = AdvanceColumns(chars + i, count - i, column, tab);
    return column - start;
}

void CTextView::ExpandTabs(const char* chars, int offset, int count, std::string& out) const {
    out.clear();
    if (count <= 0) return;
    int column = offset > 0 ? AdvanceColumns(chars, offset, 0, tabSize) : 0;
    ExpandStretch(chars + offset, count, column, std::numeric_limits<int>::max(), out);
}

// --- per-line caches

bool CTextView::OneColumnPerChar(int line) {
    // Short lines are measured faster than looked up; a long line's width is measured
    // once and kept, and when it equals the length no tab widens anything.
    int length = ViewLineLength(line);
    return length >= kLongLine && ViewLineWidth(line) == length;
}

int CTextView::ViewLineWidth(int line) {
    if (!lineWidths) {
        lineWidthCount = ViewLineCount();
        lineWidths = std::make_unique_for_overwrite<int[]>(std::size_t(lineWidthCount));
        std::fill_n(lineWidths.get(), lineWidthCount, -1);
    }
    bool cached = line >= 0 && line < lineWidthCount;
    if (cached && lineWidths[line] >= 0) return lineWidths[line];
    int length = ViewLineLength(line);
    int width = length > 0 ? AdvanceColumns(ViewLineText(line), length, 0, TabSize()) : 0;
    if (cached) lineWidths[line] = width;
    return width;
}

void CTextView::EnsureCookies() {
    int count = ViewLineCount();
    if (cookies && cookieCount >= count) return;
    cookieDrawn.resize(std::size_t(count));
    // Normally allocated once per text; it grows here only if the line count got ahead
    // of the cache, so that no entry beyond it is ever touched.
    auto fresh = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(count));
    if (cookies) std::copy_n(cookies.get(), cookiesKnown, fresh.get());
    cookies = std::move(fresh);
    cookieCount = count;
}

void CTextView::ForgetCookiesFrom(int line) {
    cookiesKnown = std::min(cookiesKnown, std::max(line, 0));
}

void CTextView::ForgetWidthsFrom(int line) {
    if (lineWidths && line < lineWidthCount) {
        std::fill(lineWidths.get() + std::max(line, 0), lineWidths.get() + lineWidthCount, -1);
        ForgetWidthSummary();
    }
}

std::uint32_t CTextView::EndCookie(int line) {
    EnsureCookies();
    if (line < 0) return 0;
    if (line < cookiesKnown) return cookies[line];
    // Everything from the first unknown line down to `line` is parsed once, without
    // blocks, each from the cookie of the line before.
    int count = 0;
    for (int i = cookiesKnown; i <= line && i < cookieCount; ++i) {
        std::uint32_t before = i == 0 ? 0 : cookies[i - 1];
        cookies[i] = ColorizeLine(before, i, nullptr, count);
        cookieDrawn[std::size_t(i)] = false;
        cookiesKnown = i + 1;
    }
    return line < cookiesKnown ? cookies[line] : 0;
}

// --- extension points: base behaviour

// A buffer that has not been initialised yet has no lines; it shows like no buffer, as
// one empty line, and no line outside the buffer is ever read.
bool CTextView::HasLine(int line) const {
    return buffer && line >= 0 && line < buffer->LineCount();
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

std::uint32_t CTextView::ColorizeLine(std::uint32_t, int, TextBlock*, int&) { return 0; }
