/*
 * Makes a strip's key-coloured pixels transparent once, at construction, then locates icons by
 * their offset from the left.
 */
#include "platform/qt/qt_image_list.h"

#include <QImage>

// A size of zero or less becomes 16, so Count never divides by zero.
QtImageList::QtImageList(const QImage& strip, int size, COLORREF transparent)
    : iconSize(size > 0 ? size : 16) {
    QImage image = strip.convertToFormat(QImage::Format_ARGB32);
    // qRgb sets alpha to 0xFF, so the OR below matches a pixel whatever its own alpha.
    const QRgb key = qRgb(GetRValue(transparent), GetGValue(transparent), GetBValue(transparent));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
    pixmap = QPixmap::fromImage(image);
}

std::unique_ptr<QtImageList> QtImageList::Load(const QString& path, int iconSize,
                                               COLORREF transparent) {
    QImage image(path);
    if (image.isNull()) return nullptr;
    return std::make_unique<QtImageList>(image, iconSize, transparent);
}

// Rounds down: 40 pixels at size 16 hold 2 icons.
int QtImageList::Count() const { return pixmap.isNull() ? 0 : pixmap.width() / iconSize; }

QRect QtImageList::IconRect(int index) const {
    return QRect(index * iconSize, 0, iconSize, iconSize);
}
