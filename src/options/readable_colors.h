#pragma once

#include "platform/colorref.h"

// Colour maths for legible text, after WCAG 2: relative luminance, contrast ratio, and a
// colour lightened until it reads on a given background.
namespace readable_colors {

// The contrast WCAG asks of body text.
inline constexpr double kMinTextContrast = 4.5;

// WCAG 2 relative luminance of an sRGB colour: 0 for black, 1 for white.
double RelativeLuminance(COLORREF color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(COLORREF a, COLORREF b);
// True when the window is darker than its text: light text on a dark ground.
bool IsDarkScheme(COLORREF window, COLORREF windowText);
// `text` when it already has `minRatio` against `back`; otherwise the same hue and
// saturation at the least HSL lightness that reaches it, or white when none does.
COLORREF LightenToContrast(COLORREF text, COLORREF back, double minRatio = kMinTextContrast);

}  // namespace readable_colors
