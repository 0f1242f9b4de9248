#include "options/ui/font_choice.h"

#include <QFontInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/code_page.h"
#include "platform/qt/qt_font.h"

namespace {
constexpr std::uint8_t kFixedPitchModern = 0x31;  // fixed pitch, modern family
constexpr qreal kPointsPerInch = 72.0;
}  // namespace

QFont FontChoiceFromLogFont(const LOGFONTA& lf, qreal dpi) {
    QFont font = QtFont::FromLogFont(lf);
    if (font.pixelSize() > 0 && dpi > 0)
        font.setPointSizeF(font.pixelSize() * kPointsPerInch / dpi);
    // The dialog lists installed families and their own style names: a face the desktop
    // stands in for ("Courier New", "Monospace") or an "Italic" that is the family's
    // "Oblique" would not be found there, and it would open on its first entry instead.
    const QFontInfo resolved(font);
    QFont shown(resolved.family());
    shown.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() : resolved.pointSizeF());
    shown.setWeight(font.weight());
    shown.setItalic(font.italic());
    shown.setStyleName(resolved.styleName());
    return shown;
}

LOGFONTA LogFontFromFontChoice(const QFont& font, qreal dpi) {
    LOGFONTA lf{};
    int pixels = font.pixelSize();
    if (pixels <= 0 && font.pointSizeF() > 0 && dpi > 0)
        pixels = static_cast<int>(std::lround(font.pointSizeF() * dpi / kPointsPerInch));
    // 10 points at 96 dpi round to 13 pixels, stored as -13.
    lf.lfHeight = pixels > 0 ? -pixels : 0;
    lf.lfWeight = std::clamp(static_cast<int>(font.weight()), 1, 1000);
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfPitchAndFamily = kFixedPitchModern;
    const std::u16string family = font.family().toStdU16String();
    const std::string face = Utf16ToBytes(family);
    // The last byte stays zero from the initialiser, so a cut face name is still terminated.
    std::memcpy(lf.lfFaceName, face.data(), std::min(face.size(), sizeof lf.lfFaceName - 1));
    return lf;
}
