#pragma once

#include <QPixmap>
#include <QString>
#include <memory>

#include "platform/colorref.h"
#include "platform/surface.h"

// A horizontal strip of square icons; pixels of the transparent colour are not drawn.
class QtImageList : public ImageList {
public:
    QtImageList(const QImage& strip, int iconSize, COLORREF transparent);

    // Loads a strip from a file or a resource path (":/..."); null when it cannot be read.
    static std::unique_ptr<QtImageList> Load(const QString& path, int iconSize,
                                             COLORREF transparent);

    int Count() const override;
    int IconSize() const { return iconSize; }
    // The part of `Pixmap()` that holds icon `index`.
    QRect IconRect(int index) const;
    const QPixmap& Pixmap() const { return pixmap; }

private:
    QPixmap pixmap;
    int iconSize;
};
