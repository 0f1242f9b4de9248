/*
 * Measures contrast through linearised sRGB channels and raises a colour's lightness through an
 * HSL round trip. The search converts the text colour once, then turns each trial lightness back
 * to RGB and measures that, so the rounding to bytes is part of what is tested. Nothing is kept
 * between calls.
 */
#include "options/readable_colors.h"

#include <algorithm>
#include <cmath>

namespace readable_colors {
namespace {
// Undoes the sRGB transfer curve: a straight line near black, a power above it. Channel 10 gives
// 0.0392 and takes the line; 11 gives 0.0431 and takes the power.
double Linear(unsigned channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Hsl {
    double h;  // 0..6, in sextants of the colour wheel
    double s;
    double l;
};

Hsl ToHsl(COLORREF color) {
    const double r = GetRValue(color) / 255.0;
    const double g = GetGValue(color) / 255.0;
    const double b = GetBValue(color) / 255.0;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    const double l = (hi + lo) / 2;
    const double chroma = hi - lo;
    // Greys leave here: without chroma there is no hue, and for black or white the division below
    // would be by zero.
    if (chroma == 0) return {0, 0, l};
    const double s = chroma / (1 - std::abs(2 * l - 1));
    double h;
    // Adding 6 keeps reds that lean to blue positive: RGB(255, 0, 128) gives -0.5 + 6, about 5.5.
    if (hi == r)
        h = std::fmod((g - b) / chroma + 6, 6);
    else if (hi == g)
        h = (b - r) / chroma + 2;
    else
        h = (r - g) / chroma + 4;
    return {h, s, l};
}

COLORREF FromHsl(const Hsl& c) {
    const double chroma = (1 - std::abs(2 * c.l - 1)) * c.s;
    const double x = chroma * (1 - std::abs(std::fmod(c.h, 2) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(c.h) % 6) {
        case 0:
            r = chroma, g = x;
            break;
        case 1:
            r = x, g = chroma;
            break;
        case 2:
            g = chroma, b = x;
            break;
        case 3:
            g = x, b = chroma;
            break;
        case 4:
            r = x, b = chroma;
            break;
        default:
            r = chroma, b = x;
            break;
    }
    const double m = c.l - chroma / 2;
    const auto byte = [m](double v) {
        return static_cast<unsigned>(std::lround(std::clamp(v + m, 0.0, 1.0) * 255));
    };
    return RGB(byte(r), byte(g), byte(b));
}
}  // namespace

double RelativeLuminance(COLORREF color) {
    return 0.2126 * Linear(GetRValue(color)) + 0.7152 * Linear(GetGValue(color)) +
           0.0722 * Linear(GetBValue(color));
}

double ContrastRatio(COLORREF a, COLORREF b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkScheme(COLORREF window, COLORREF windowText) {
    return RelativeLuminance(window) < RelativeLuminance(windowText);
}

COLORREF LightenToContrast(COLORREF text, COLORREF back, double minRatio) {
    if (ContrastRatio(text, back) >= minRatio) return text;
    const COLORREF white = RGB(255, 255, 255);
    if (ContrastRatio(white, back) < minRatio) return white;
    // Every channel grows with the lightness at a fixed hue and saturation, so the
    // contrast against a darker ground does too: the least lightness is found by halving.
    Hsl c = ToHsl(text);
    double lo = c.l;
    double hi = 1;
    for (int step = 0; step < 24; ++step) {
        c.l = (lo + hi) / 2;
        (ContrastRatio(FromHsl(c), back) >= minRatio ? hi : lo) = c.l;
    }
    // The upper end has met the ratio, or is still white, which was checked above; the lower end
    // may fall short.
    c.l = hi;
    return FromHsl(c);
}

}  // namespace readable_colors
