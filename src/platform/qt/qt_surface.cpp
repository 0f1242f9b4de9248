#include "platform/qt/qt_surface.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>

#include "platform/qt/qt_color.h"
#include "platform/qt/qt_font.h"
#include "platform/qt/qt_image_list.h"

namespace {

QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Glyph runs are positioned in device-independent pixels of the screen; a printer has
// its own resolution and goes through the painter's own text layout instead.
bool ScreenLike(const QPaintDevice* device) {
    int type = device ? device->devType() : 0;
    return type == QInternal::Widget || type == QInternal::Image || type == QInternal::Pixmap;
}

}  // namespace

template <class Base>
void QtPainterSurface<Base>::FillSolidRect(const CRect& rect, COLORREF color) {
    if (rect.IsRectEmpty()) return;
    painter->fillRect(ToQRect(rect), ToQColor(color));
}

template <class Base>
Font* QtPainterSurface<Base>::SelectFont(Font* font) {
    Font* previous = selected;
    selected = font;
    if (auto* qt = dynamic_cast<QtFont*>(font)) painter->setFont(qt->qfont());
    return previous;
}

template <class Base>
QFont QtPainterSurface<Base>::CurrentFont() const {
    if (auto* qt = dynamic_cast<QtFont*>(selected)) return qt->qfont();
    return painter->font();
}

template <class Base>
void QtPainterSurface<Base>::DrawCellText(int x, int y, int cellWidth, int rowHeight,
                                          std::u32string_view cells, const CRect& clip) {
    if (cells.empty() || clip.IsRectEmpty() || cellWidth <= 0) return;
    const QRect clipRect = ToQRect(clip);
    const int n = static_cast<int>(cells.size());
    const QRect opaque = QRect(x, y, cellWidth * n, rowHeight) & clipRect;
    if (opaque.isEmpty()) return;
    painter->fillRect(opaque, ToQColor(bkColor));

    // Only the cells that meet the clip need a glyph; a neighbour on each side is kept
    // for italic overhang, and a wide character's first cell for its second.
    const int first = std::max(0, (clipRect.left() - x) / cellWidth - 2);
    const int last = std::min(n, (clipRect.right() + 1 - x + cellWidth - 1) / cellWidth + 1);
    if (first >= last) return;

    // One UTF-16 unit a cell, so that glyphs line up with cells: a cell that is blank,
    // the rest of a wide character or outside the basic plane holds a blank here and
    // is drawn on its own below.
    QString chars(last - first, QChar(u' '));
    for (int i = first; i < last; ++i)
        if (cells[std::size_t(i)] < 0x10000)
            chars[i - first] = QChar(char16_t(cells[std::size_t(i)]));
    auto* qtFont = dynamic_cast<QtFont*>(selected);
    const QFont font = qtFont ? qtFont->qfont() : painter->font();
    const qreal baseline = y + (qtFont ? qtFont->AscentOn(painter->device())
                                       : QFontMetricsF(font, painter->device()).ascent());

    // Most runs lie well inside the clip, with a cell to spare on both sides for an
    // italic overhang: those need no clipping, which costs more than their glyphs.
    const QRect drawn(x + (first - 1) * cellWidth, y, (last - first + 2) * cellWidth, rowHeight);
    const bool clipped = !clipRect.contains(drawn);
    if (clipped) {
        painter->save();
        painter->setClipRect(clipRect, Qt::IntersectClip);
    }
    // Only text uses the pen, and the font is the selected one: neither needs restoring.
    painter->setPen(ToQColor(textColor));
    if (painter->font() != font) painter->setFont(font);

    const bool useRaw = qtFont && ScreenLike(painter->device()) && qtFont->RawFont().isValid();
    QList<quint32> glyphs;
    if (useRaw) glyphs = qtFont->RawFont().glyphIndexesForString(chars);
    QList<quint32> runGlyphs;
    QList<QPointF> runPositions;
    for (int i = 0; i < chars.size(); ++i) {
        const char32_t ch = cells[std::size_t(first + i)];
        if (ch <= 0x20 || ch == 0x7F || ch == kWideCellRest) continue;  // blanks and controls
        const QPointF at(x + (first + i) * cellWidth, baseline);
        if (useRaw && ch < 0x10000 && i < glyphs.size() && glyphs.at(i) != 0) {
            runGlyphs.append(glyphs.at(i));
            runPositions.append(at);
        } else {
            // Not in this font (or no glyph source): let the painter find a fallback.
            painter->drawText(at, QString::fromUcs4(&ch, 1));
        }
    }
    if (!runGlyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(qtFont->RawFont());
        run.setGlyphIndexes(runGlyphs);
        run.setPositions(runPositions);
        painter->drawGlyphRun(QPointF(0, 0), run);
    }
    // Glyph runs carry no decoration of their own; draw it across the cells.
    if (font.underline() || font.strikeOut()) {
        QFontMetricsF fm(font, painter->device());
        const qreal x0 = x + first * cellWidth;
        const qreal x1 = x + last * cellWidth;
        const qreal w = std::max<qreal>(1.0, fm.lineWidth());
        if (font.underline())
            painter->fillRect(QRectF(x0, baseline + fm.underlinePos(), x1 - x0, w),
                              ToQColor(textColor));
        if (font.strikeOut())
            painter->fillRect(QRectF(x0, baseline - fm.strikeOutPos(), x1 - x0, w),
                              ToQColor(textColor));
    }
    if (clipped) painter->restore();
}

template <class Base>
CSize QtPainterSurface<Base>::TextExtent(std::u32string_view text) {
    QFontMetrics fm(CurrentFont(), painter->device());
    return CSize(fm.horizontalAdvance(QString::fromUcs4(text.data(), qsizetype(text.size()))),
                 fm.height());
}

template <class Base>
void QtPainterSurface<Base>::DrawImage(const ImageList& images, int index, int x, int y) {
    auto* list = dynamic_cast<const QtImageList*>(&images);
    if (!list || index < 0 || index >= list->Count()) return;
    painter->drawPixmap(QPoint(x, y), list->Pixmap(), list->IconRect(index));
}

namespace {

// Rows of `text` in `font` for a rectangle `width` wide, each `rowHeight` below the last.
void LayOut(QTextLayout& layout, int width, int rowHeight, unsigned format) {
    QTextOption option;
    option.setWrapMode((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)
                           ? QTextOption::WrapAtWordBoundaryOrAnywhere
                           : QTextOption::NoWrap);
    option.setAlignment((format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int row = 0;; ++row) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, row * rowHeight));
    }
    layout.endLayout();
}

}  // namespace

template <class Base>
int QtPainterSurface<Base>::DrawWrappedText(const CRect& rect, std::string_view text,
                                            unsigned format, const CRect& clip) {
    const int rowHeight = TextExtent(U"X").cy;
    QTextLayout layout(QString::fromUtf8(text.data(), qsizetype(text.size())), CurrentFont(),
                       painter->device());
    LayOut(layout, rect.Width(), rowHeight, format);
    const int height = layout.lineCount() * rowHeight;
    int top = rect.top;
    if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) top = rect.bottom - height;
    const QRect clipRect = ToQRect(clip) & ToQRect(rect);
    if (clipRect.isEmpty() || text.empty()) return height;
    painter->save();
    painter->setClipRect(clipRect, Qt::IntersectClip);
    painter->setPen(ToQColor(textColor));
    layout.draw(painter, QPointF(rect.left, top));
    painter->restore();
    return height;
}

template <class Base>
int QtPainterSurface<Base>::MeasureWrappedText(int width, std::string_view text, unsigned format) {
    const int rowHeight = TextExtent(U"X").cy;
    QTextLayout layout(QString::fromUtf8(text.data(), qsizetype(text.size())), CurrentFont(),
                       painter->device());
    LayOut(layout, width, rowHeight, format);
    return std::max(1, layout.lineCount()) * rowHeight;
}

template <class Base>
std::unique_ptr<OffscreenSurface> QtPainterSurface<Base>::CreateCompatible(int width, int height) {
    const QPaintDevice* device = painter->device();
    qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    return std::make_unique<QtOffscreenSurface>(width, height, ratio);
}

template <class Base>
void QtPainterSurface<Base>::Blit(const OffscreenSurface& source, int x, int y) {
    if (auto* offscreen = dynamic_cast<const QtOffscreenSurface*>(&source))
        painter->drawImage(QPoint(x, y), offscreen->Image());
}

template class QtPainterSurface<Surface>;
template class QtPainterSurface<OffscreenSurface>;

QtOffscreenSurface::QtOffscreenSurface(int width, int height, qreal pixelRatio)
    : QtPainterSurface(&imagePainter),
      size(width, height),
      image(std::max(1, qRound(std::max(1, width) * pixelRatio)),
            std::max(1, qRound(std::max(1, height) * pixelRatio)), QImage::Format_RGB32) {
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    imagePainter.begin(&image);
}

QtOffscreenSurface::~QtOffscreenSurface() { imagePainter.end(); }
