#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/surface.h"

// Drawing for the core on a QPainter: the window, an off-screen image, a printer page.
// The shared behaviour lives in this template so that both the plain surface and the
// off-screen one (a Surface of another branch) get it.
template <class Base>
class QtPainterSurface : public Base {
public:
    void FillSolidRect(const CRect& rect, COLORREF color) override;
    void SetTextColor(COLORREF color) override { textColor = color; }
    void SetBkColor(COLORREF color) override { bkColor = color; }
    COLORREF GetTextColor() const override { return textColor; }
    COLORREF GetBkColor() const override { return bkColor; }
    Font* SelectFont(Font* font) override;
    void DrawCellText(int x, int y, int cellWidth, int rowHeight, std::u32string_view cells,
                      const CRect& clip) override;
    CSize TextExtent(std::u32string_view text) override;
    void DrawImage(const ImageList& images, int index, int x, int y) override;
    int DrawWrappedText(const CRect& rect, std::string_view text, unsigned format,
                        const CRect& clip) override;
    int MeasureWrappedText(int width, std::string_view text, unsigned format) override;
    std::unique_ptr<OffscreenSurface> CreateCompatible(int width, int height) override;
    void Blit(const OffscreenSurface& source, int x, int y) override;

    QPainter& Painter() const { return *painter; }

protected:
    explicit QtPainterSurface(QPainter* p) : painter(p) {}

    QPainter* painter;

private:
    QFont CurrentFont() const;

    // A device context starts with black text on white.
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    Font* selected = nullptr;
};

// A surface over a painter the caller has begun (e.g. in a paint event).
class QtSurface : public QtPainterSurface<Surface> {
public:
    explicit QtSurface(QPainter& painter) : QtPainterSurface(&painter) {}
};

// An off-screen image of a fixed size, painted through its own painter; copied to
// another surface with Blit.
class QtOffscreenSurface : public QtPainterSurface<OffscreenSurface> {
public:
    // `pixelRatio` matches the image to the device it will be copied to.
    QtOffscreenSurface(int width, int height, qreal pixelRatio);
    ~QtOffscreenSurface() override;

    CSize Size() const override { return size; }
    const QImage& Image() const { return image; }

private:
    CSize size;
    QImage image;
    QPainter imagePainter;
};

extern template class QtPainterSurface<Surface>;
extern template class QtPainterSurface<OffscreenSurface>;
