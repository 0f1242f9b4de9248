#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QRawFont>

#include "platform/logfont.h"
#include "platform/surface.h"

// A window-system font for the core: a QFont made from a LOGFONTA, with the glyph
// source used to put characters on the cell grid cached beside it.
class QtFont : public Font {
public:
    explicit QtFont(const QFont& font);

    // The QFont for a description. The face "FixedSys" is the desktop's fixed-pitch font;
    // other faces resolve through the font configuration (so "Courier New" finds its
    // metric twin). lfHeight is in pixels: negative is the character height, positive
    // the cell height, 0 the fixed font's own size.
    static QFont FromLogFont(const LOGFONTA& lf);

    const QFont& qfont() const { return font; }
    // The raw font behind `qfont()`, made on first use.
    const QRawFont& RawFont() const;
    // The font's ascent on a device, kept for the last resolution asked for: text is
    // drawn run by run, and measuring anew for each run costs more than drawing it.
    qreal AscentOn(const QPaintDevice* device) const;

private:
    QFont font;
    mutable QRawFont raw;
    mutable bool rawMade = false;
    mutable qreal ascent = 0;
    mutable int ascentDpi = -1;
};
