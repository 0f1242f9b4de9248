#pragma once

#include <memory>
#include <string_view>

#include "platform/colorref.h"
#include "platform/geometry.h"

// A font made by the window system from a LOGFONTA; owned by whoever created it.
class Font {
public:
    virtual ~Font() = default;
};

// A strip of equally sized icons drawn with one colour as transparent.
class ImageList {
public:
    virtual ~ImageList() = default;
    virtual int Count() const = 0;
};

class OffscreenSurface;

// In a row of cells, the cell a wide character's glyph spills into from the one before.
inline constexpr char32_t kWideCellRest = 0x110000;

// How DrawWrappedText lays out its text (the bits keep their classic values).
enum DrawTextFormat : unsigned {
    DT_LEFT = 0x00,
    DT_CENTER = 0x01,
    DT_BOTTOM = 0x08,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOPREFIX = 0x800,
};

// Where drawing goes: the window, a one-row off-screen cache, a printer page.
// Text is characters (code points), laid out in a grid of cells.
class Surface {
public:
    virtual ~Surface() = default;

    virtual void FillSolidRect(const CRect& rect, COLORREF color) = 0;
    virtual void SetTextColor(COLORREF color) = 0;
    virtual void SetBkColor(COLORREF color) = 0;
    virtual COLORREF GetTextColor() const = 0;
    virtual COLORREF GetBkColor() const = 0;
    // Selects a font for the following text calls; returns the previous one (may be null).
    virtual Font* SelectFont(Font* font) = 0;

    // Draws `cells`, one entry per cell of `cellWidth` pixels starting at x, in a row
    // from `y` down `rowHeight` pixels: each character's glyph at its cell, a wide one
    // over its cell and the kWideCellRest after it. Each cell is first filled with the
    // background colour (opaque text); everything is clipped to `clip`.
    virtual void DrawCellText(int x, int y, int cellWidth, int rowHeight, std::u32string_view cells,
                              const CRect& clip) = 0;
    // Extent of `text` in the selected font.
    virtual CSize TextExtent(std::u32string_view text) = 0;

    virtual void DrawImage(const ImageList& images, int index, int x, int y) = 0;

    // UTF-8 text laid out in `rect` with transparent background, for printing. With
    // DT_WORDBREAK it is broken into rows no wider than the rectangle, after a space
    // where it can be and inside a word only when the word alone is wider; otherwise it
    // is one row, placed by DT_CENTER and DT_BOTTOM. Rows are TextExtent(U"X").cy apart,
    // and nothing is drawn outside `clip`. Returns the height of all the rows.
    virtual int DrawWrappedText(const CRect& rect, std::string_view text, unsigned format,
                                const CRect& clip) = 0;
    // The height DrawWrappedText would return for a rectangle `width` pixels wide.
    virtual int MeasureWrappedText(int width, std::string_view text, unsigned format) = 0;

    // A surface of the given size compatible with this one, for off-screen drawing.
    virtual std::unique_ptr<OffscreenSurface> CreateCompatible(int width, int height) = 0;
    // Copies an off-screen surface whole to (x, y).
    virtual void Blit(const OffscreenSurface& source, int x, int y) = 0;
};

class OffscreenSurface : public Surface {
public:
    virtual CSize Size() const = 0;
};
