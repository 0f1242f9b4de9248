#include "platform/qt/qt_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cstring>

namespace {

constexpr int kDefaultPixelSize = 13;
constexpr int kFixedPitch = 1;       // low bits of lfPitchAndFamily
constexpr int kFamilyModern = 0x30;  // family bits: fixed-pitch designs
constexpr int kNonAntialiased = 3;   // lfQuality
constexpr int kAntialiased = 4;

QString FaceName(const LOGFONTA& lf) {
    std::size_t n = strnlen(lf.lfFaceName, sizeof lf.lfFaceName);
    return QString::fromLatin1(lf.lfFaceName, static_cast<qsizetype>(n)).trimmed();
}

// Gives `font` the size of the desktop's fixed font, in whatever unit that one has.
void TakeDefaultSize(QFont& font) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (fixed.pixelSize() > 0)
        font.setPixelSize(fixed.pixelSize());
    else if (fixed.pointSizeF() > 0)
        font.setPointSizeF(fixed.pointSizeF());
    else
        font.setPixelSize(kDefaultPixelSize);
}

// A positive height asks for the whole cell (ascent plus descent): take the largest
// pixel size whose cell is no taller.
void FitCellHeight(QFont& font, int cellHeight) {
    int size = cellHeight;
    font.setPixelSize(size);
    for (int h = QFontMetrics(font).height(); h > cellHeight && size > 1;
         h = QFontMetrics(font).height()) {
        size = std::max(1, std::min(size - 1, size * cellHeight / h));
        font.setPixelSize(size);
    }
}

}  // namespace

QtFont::QtFont(const QFont& f) : font(f) {}

const QRawFont& QtFont::RawFont() const {
    if (!rawMade) {
        raw = QRawFont::fromFont(font);
        rawMade = true;
    }
    return raw;
}

qreal QtFont::AscentOn(const QPaintDevice* device) const {
    int dpi = device ? device->logicalDpiY() : 0;
    if (dpi != ascentDpi) {
        ascent = device ? QFontMetricsF(font, device).ascent() : QFontMetricsF(font).ascent();
        ascentDpi = dpi;
    }
    return ascent;
}

QFont QtFont::FromLogFont(const LOGFONTA& lf) {
    QString face = FaceName(lf);
    bool fixedPitch =
        (lf.lfPitchAndFamily & 3) == kFixedPitch || (lf.lfPitchAndFamily & 0xF0) == kFamilyModern;
    QFont font;
    if (face.compare(QLatin1String("FixedSys"), Qt::CaseInsensitive) == 0 ||
        (face.isEmpty() && fixedPitch)) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    } else if (face.isEmpty()) {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    } else {
        font = QFont(face);
        // Keep the fallback fixed-pitch when the face is missing, as the text grid needs.
        font.setStyleHint(QFont::TypeWriter);
        TakeDefaultSize(font);
    }

    if (lf.lfHeight < 0)
        font.setPixelSize(-lf.lfHeight);
    else if (lf.lfHeight > 0)
        FitCellHeight(font, lf.lfHeight);

    if (lf.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 1, 1000)));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == kNonAntialiased)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (lf.lfQuality == kAntialiased)
        font.setStyleStrategy(QFont::PreferAntialias);
    // Characters are placed cell by cell, so pair kerning would only shift glyphs.
    font.setKerning(false);
    return font;
}
