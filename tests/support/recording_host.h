#pragma once

// A window host and a drawing surface that only record what a core view asks of them,
// so views can be tested without any window system.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/surface.h"
#include "platform/text_encoding.h"
#include "platform/window_host.h"

namespace testing_host {

// A font is its description; tests tell fonts apart by weight and italic.
class FakeFont : public Font {
public:
    explicit FakeFont(const LOGFONTA& lf) : lf(lf) {}
    LOGFONTA lf;
    bool Bold() const { return lf.lfWeight >= FW_BOLD; }
    bool Italic() const { return lf.lfItalic != 0; }
};

class FakeImageList : public ImageList {
public:
    explicit FakeImageList(int count) : count(count) {}
    int Count() const override { return count; }
    int count;
};

// Cells as UTF-8, for comparing with literals; the rest of a wide character adds nothing.
inline std::string CellsToUtf8(std::u32string_view cells) {
    std::string out;
    for (char32_t ch : cells)
        if (ch != kWideCellRest) AppendUtf8(out, ch);
    return out;
}

inline std::string Utf16ToUtf8(std::u16string_view text) {
    std::u32string cells;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t ch = text[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size())
            ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00);
        cells += ch;
    }
    return CellsToUtf8(cells);
}

inline std::u16string Utf8ToUtf16(std::string_view text) {
    return DecodeTextUtf16(text, TextEncoding::Utf8);
}

struct DrawOp {
    enum Kind { Fill, Text, Image, Blit, WrappedText } kind = Fill;
    CRect rect;           // Fill: the area; Text, WrappedText: the clip; Image/Blit: at (left, top)
    CRect layout;         // WrappedText: the rectangle it is laid out in
    unsigned format = 0;  // WrappedText: DT_ bits
    COLORREF color = 0;   // Fill colour
    int x = 0, y = 0;     // Text: origin of the first cell
    int cellWidth = 0;
    int rowHeight = 0;
    std::string text;      // Text: the cells as UTF-8
    std::u32string cells;  // Text: one entry a cell
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    const Font* font = nullptr;
    int image = -1;
};

// Records fills, text and images. Off-screen surfaces made from it record on their
// own; a Blit copies their records into the target, moved to where they land, so the
// window surface ends up with the whole picture in window coordinates.
class RecordingSurface : public OffscreenSurface {
public:
    RecordingSurface(int width = 0, int height = 0) : size(width, height) {}

    // Mutable so that a Blit can take the records of the surface it copies.
    mutable std::vector<DrawOp> ops;
    int createdCompatible = 0;
    bool failCreateCompatible = false;

    void FillSolidRect(const CRect& rect, COLORREF color) override {
        DrawOp op;
        op.kind = DrawOp::Fill;
        op.rect = rect;
        op.color = color;
        ops.push_back(op);
    }
    void SetTextColor(COLORREF c) override { textColor = c; }
    void SetBkColor(COLORREF c) override { bkColor = c; }
    COLORREF GetTextColor() const override { return textColor; }
    COLORREF GetBkColor() const override { return bkColor; }
    Font* SelectFont(Font* f) override { return std::exchange(font, f); }
    void DrawCellText(int x, int y, int cellWidth, int rowHeight, std::u32string_view cells,
                      const CRect& clip) override {
        DrawOp op;
        op.kind = DrawOp::Text;
        op.rect = clip;
        op.x = x;
        op.y = y;
        op.cellWidth = cellWidth;
        op.rowHeight = rowHeight;
        op.text = CellsToUtf8(cells);
        op.cells = std::u32string(cells);
        op.textColor = textColor;
        op.bkColor = bkColor;
        op.font = font;
        ops.push_back(op);
    }
    CSize TextExtent(std::u32string_view text) override { return CSize(8 * int(text.size()), 14); }
    // Wrapped text breaks anywhere: 8 pixels a byte, rows 14 pixels apart.
    int DrawWrappedText(const CRect& rect, std::string_view text, unsigned format,
                        const CRect& clip) override {
        DrawOp op;
        op.kind = DrawOp::WrappedText;
        op.rect = clip;
        op.layout = rect;
        op.format = format;
        op.x = rect.left;
        op.y = rect.top;
        op.text = std::string(text);
        op.textColor = textColor;
        op.font = font;
        ops.push_back(op);
        return MeasureWrappedText(rect.Width(), text, format);
    }
    int MeasureWrappedText(int width, std::string_view text, unsigned format) override {
        if ((format & DT_SINGLELINE) || !(format & DT_WORDBREAK)) return 14;
        const int perRow = std::max(1, width / 8);
        return std::max(1, (int(text.size()) + perRow - 1) / perRow) * 14;
    }
    void DrawImage(const ImageList&, int index, int x, int y) override {
        DrawOp op;
        op.kind = DrawOp::Image;
        op.rect = CRect(x, y, x + 16, y + 16);
        op.image = index;
        ops.push_back(op);
    }
    std::unique_ptr<OffscreenSurface> CreateCompatible(int width, int height) override {
        ++createdCompatible;
        if (failCreateCompatible) return nullptr;
        return std::make_unique<RecordingSurface>(width, height);
    }
    void Blit(const OffscreenSurface& source, int x, int y) override {
        const auto& src = static_cast<const RecordingSurface&>(source);
        ++blits;
        for (DrawOp op : src.ops) {
            op.rect =
                CRect(op.rect.left + x, op.rect.top + y, op.rect.right + x, op.rect.bottom + y);
            op.x += x;
            op.y += y;
            ops.push_back(op);
        }
        src.ops.clear();
    }
    CSize Size() const override { return size; }

    int blits = 0;

    // --- queries for tests
    std::vector<DrawOp> TextsInRow(int top) const {
        std::vector<DrawOp> out;
        for (const DrawOp& op : ops)
            if (op.kind == DrawOp::Text && op.y == top) out.push_back(op);
        return out;
    }
    std::vector<DrawOp> FillsInRow(int top) const {
        std::vector<DrawOp> out;
        for (const DrawOp& op : ops)
            if (op.kind == DrawOp::Fill && op.rect.top == top) out.push_back(op);
        return out;
    }

private:
    CSize size;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    Font* font = nullptr;
};

struct Invalidation {
    bool all = false;
    CRect rect;
    bool erase = false;
};

struct ScrollCall {
    int dx = 0;
    int dy = 0;
    std::optional<CRect> clip;
};

class RecordingHost : public WindowHost {
public:
    // --- settings a test may change
    bool windowExists = true;
    CRect client{0, 0, 20 + 8 * 40, 16 * 30};  // margin + 40 columns, 30 rows of 16
    CSize cell{8, 14};                         // extent of "X" in every font
    bool failFonts = false;
    bool shift = false;
    bool ctrl = false;
    CPoint cursor;
    bool haveImages = true;
    int dragEffect = DROPEFFECT_NONE;
    std::function<void()> duringDrag;  // runs inside DoDragDrop

    // --- what was asked
    std::vector<Invalidation> invalidations;
    std::vector<ScrollCall> scrolls;
    int updates = 0;
    CSize caretSize{-1, -1};
    CPoint caretPos{-1, -1};
    bool caretShown = false;
    int caretHides = 0;
    bool captured = false;
    int captures = 0;
    std::map<int, int> timers;  // id -> interval, while running
    std::vector<int> killedTimers;
    ScrollInfo vert, horz;
    int vertSets = 0, horzSets = 0;
    std::optional<PointerShape> pointer;
    std::optional<std::string> clipboard;
    int clipboardWrites = 0;
    std::vector<std::pair<std::string, int>> drags;  // text, allowed effects
    std::vector<LOGFONTA> fontsCreated;
    int imageLoads = 0;
    std::vector<int> beeps;
    std::vector<std::string> messages;  // texts of the message boxes shown
    FakeFont windowFont{LOGFONTA{}};

    void ClearRecords() {
        invalidations.clear();
        scrolls.clear();
        updates = 0;
    }

    bool WindowExists() const override { return windowExists; }
    CRect GetClientRect() const override { return client; }
    void InvalidateRect(const CRect* rect, bool erase) override {
        Invalidation inv;
        inv.all = rect == nullptr;
        if (rect) inv.rect = *rect;
        inv.erase = erase;
        invalidations.push_back(inv);
    }
    void ScrollWindow(int dx, int dy, const CRect* clip) override {
        ScrollCall s;
        s.dx = dx;
        s.dy = dy;
        if (clip) s.clip = *clip;
        scrolls.push_back(s);
    }
    void UpdateWindow() override { ++updates; }
    void CreateSolidCaret(int w, int h) override { caretSize = CSize(w, h); }
    void SetCaretPos(CPoint p) override { caretPos = p; }
    void ShowCaret() override { caretShown = true; }
    void HideCaret() override {
        caretShown = false;
        ++caretHides;
    }
    void SetCapture() override {
        captured = true;
        ++captures;
    }
    void ReleaseCapture() override { captured = false; }
    CPoint GetCursorPos() const override { return cursor; }
    bool IsShiftDown() const override { return shift; }
    bool IsCtrlDown() const override { return ctrl; }
    int SetTimer(int id, int ms) override {
        timers[id] = ms;
        return id;
    }
    void KillTimer(int id) override {
        timers.erase(id);
        killedTimers.push_back(id);
    }
    void SetScrollInfo(bool vertical, const ScrollInfo& info) override {
        (vertical ? vert : horz) = info;
        ++(vertical ? vertSets : horzSets);
    }
    ScrollInfo GetScrollInfo(bool vertical) const override { return vertical ? vert : horz; }
    void SetPointer(PointerShape shape) override { pointer = shape; }
    bool ClipboardHasText() const override { return clipboard.has_value(); }
    // The clipboard and drags are kept as UTF-8, so tests can compare them with literals.
    bool WriteClipboardText(std::u16string_view text) override {
        ++clipboardWrites;
        clipboard = Utf16ToUtf8(text);
        return true;
    }
    bool ReadClipboardText(std::u16string& text) override {
        if (!clipboard) return false;
        text = Utf8ToUtf16(*clipboard);
        return true;
    }
    int DoDragDrop(std::u16string_view text, int allowed) override {
        drags.emplace_back(Utf16ToUtf8(text), allowed);
        if (duringDrag) duringDrag();
        return dragEffect;
    }
    std::unique_ptr<Font> CreateFont(const LOGFONTA& lf) override {
        fontsCreated.push_back(lf);
        if (failFonts) return nullptr;
        return std::make_unique<FakeFont>(lf);
    }
    Font* WindowFont() override { return &windowFont; }
    CSize MeasureText(Font*, std::string_view text) override {
        return CSize(cell.cx * int(text.size()), cell.cy);
    }
    std::unique_ptr<ImageList> LoadImageList(int) override {
        ++imageLoads;
        if (!haveImages) return nullptr;
        return std::make_unique<FakeImageList>(14);
    }
    int MessageBox(std::string_view text, std::string_view, int) override {
        messages.emplace_back(text);
        return IDOK;
    }
    int TrackPopupMenu(int, CPoint) override { return 0; }
    // The desktop's other selection (X's PRIMARY); none when unset.
    std::optional<std::u16string> primary;
    bool ReadPrimarySelection(std::u16string& text) override {
        if (!primary) return false;
        text = *primary;
        return true;
    }
    // Go To Line answers `lineAnswer` and records what it was offered.
    int lineAnswer = 0;
    std::vector<std::pair<int, int>> lineQuestions;
    int AskLineNumber(int current, int lineCount) override {
        lineQuestions.emplace_back(current, lineCount);
        return lineAnswer;
    }
    void MessageBeep() override { beeps.push_back(0); }
};

}  // namespace testing_host
