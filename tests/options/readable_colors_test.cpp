/*
 * Checks the colour arithmetic that keeps text readable on a dark ground: luminance and contrast,
 * the choice between a light and a dark scheme, and the lightening of a text colour until it
 * reaches a minimum contrast. The lightening test measures its results with ContrastRatio, so a
 * failure among the known pairs should be looked at first. The tests pass plain colours and share
 * no state.
 */
#include "options/readable_colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace readable_colors;

namespace {
// The hue in degrees, or -1 for a grey.
double HueOf(COLORREF c) {
    // The strongest channel picks the third of the colour circle, and the other two give the
    // offset within it. Magenta has red on top and yields -1, which the +6 and fmod turn into 5,
    // so 300 degrees.
    const double r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi == lo) return -1;
    double h;
    if (hi == r)
        h = std::fmod((g - b) / (hi - lo) + 6, 6);
    else if (hi == g)
        h = (b - r) / (hi - lo) + 2;
    else
        h = (r - g) / (hi - lo) + 4;
    return h * 60;
}

double HueDistance(double a, double b) {
    // Hues lie on a circle: 359 and 1 are 358 apart by subtraction, but 2 the short way round.
    const double d = std::abs(a - b);
    return std::min(d, 360 - d);
}

TEST(ReadableColorsTest, ContrastRatiosOfKnownPairs) {
    struct Case {
        const char* name;
        COLORREF a;
        COLORREF b;
        double ratio;
    };
    const Case cases[] = {
        {"black on white", RGB(0, 0, 0), RGB(255, 255, 255), 21.0},
        {"same colour", RGB(90, 30, 200), RGB(90, 30, 200), 1.0},
        {"order does not matter", RGB(255, 255, 255), RGB(0, 0, 0), 21.0},
        {"pure red on white", RGB(255, 0, 0), RGB(255, 255, 255), 3.998},
        {"pure blue on white", RGB(0, 0, 255), RGB(255, 255, 255), 8.592},
        {"green on white", RGB(0, 128, 0), RGB(255, 255, 255), 5.137},
        {"grey 777777 just fails", RGB(0x77, 0x77, 0x77), RGB(255, 255, 255), 4.478},
        {"grey 767676 just holds", RGB(0x76, 0x76, 0x76), RGB(255, 255, 255), 4.542},
        {"pure blue on near-black", RGB(0, 0, 255), RGB(0x12, 0x12, 0x12), 2.180},
    };
    for (const Case& c : cases) EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.002) << c.name;
    EXPECT_DOUBLE_EQ(RelativeLuminance(RGB(0, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance(RGB(255, 255, 255)), 1.0);
    EXPECT_NEAR(RelativeLuminance(RGB(255, 0, 0)), 0.2126, 1e-9);
}

// The two colours are compared with each other, not with a fixed brightness, and equal ones do not
// count as dark.
TEST(ReadableColorsTest, DarkSchemeIsAWindowDarkerThanItsText) {
    EXPECT_FALSE(IsDarkScheme(RGB(255, 255, 255), RGB(0, 0, 0)));
    EXPECT_TRUE(IsDarkScheme(RGB(0x23, 0x26, 0x29), RGB(0xFC, 0xFC, 0xFC)));  // Breeze Dark
    EXPECT_TRUE(IsDarkScheme(RGB(0x60, 0x60, 0x60), RGB(0xFF, 0xFF, 0xFF)));
    // A grey window with dark text is still a light scheme.
    EXPECT_FALSE(IsDarkScheme(RGB(0x60, 0x60, 0x60), RGB(0x10, 0x10, 0x10)));
    EXPECT_FALSE(IsDarkScheme(RGB(0x0A, 0x0A, 0x0A), RGB(0x0A, 0x0A, 0x0A)));
}

// The first-run text colours, on the grounds a dark desktop gives them.
TEST(ReadableColorsTest, LightenedColoursReadOnDarkGroundsAndKeepTheirHue) {
    const COLORREF texts[] = {RGB(0, 0, 255),       RGB(0, 128, 0),   RGB(128, 128, 128),
                              RGB(128, 0, 0),       RGB(255, 0, 255), RGB(255, 0, 0),
                              RGB(0x80, 0x40, 0x10)};
    const COLORREF backs[] = {RGB(0x12, 0x12, 0x12), RGB(0x23, 0x26, 0x29), RGB(0x50, 0x50, 0x50),
                              RGB(0x30, 0x20, 0x40)};
    for (COLORREF back : backs) {
        for (COLORREF text : texts) {
            const COLORREF got = LightenToContrast(text, back);
            SCOPED_TRACE(testing::Message()
                         << std::hex << "text " << text << " on " << back << " gave " << got);
            // A floor alone would let white through, which reaches about 18.7 on RGB(0x12, 0x12,
            // 0x12), so the ratio is also held under a ceiling further down.
            const double ratio = ContrastRatio(got, back);
            EXPECT_GE(ratio, kMinTextContrast);
            EXPECT_GE(RelativeLuminance(got), RelativeLuminance(text));
            if (ContrastRatio(text, back) >= kMinTextContrast) {
                EXPECT_EQ(got, text);
                continue;
            }
            // Just light enough, not white.
            EXPECT_LT(ratio, kMinTextContrast + 0.3);
            // Greys are kept out of HueDistance because their -1 is a marker, not an angle:
            // against a reddish result at 1 degree it would count as 2 apart and pass.
            if (HueOf(text) < 0)
                EXPECT_LT(HueOf(got), 0);
            else
                EXPECT_LT(HueDistance(HueOf(got), HueOf(text)), 3.0);
        }
    }
}

// White on RGB(128, 128, 128) comes to only about 3.95, so callers can get a colour below the
// minimum when the ground is too light.
TEST(ReadableColorsTest, ReadableTextIsKeptAndAnUnreachableRatioGivesWhite) {
    EXPECT_EQ(LightenToContrast(RGB(255, 255, 0), RGB(0x12, 0x12, 0x12)), RGB(255, 255, 0));
    EXPECT_EQ(LightenToContrast(RGB(0, 0, 0), RGB(255, 255, 255)), RGB(0, 0, 0));
    // Not even white reads on mid grey.
    EXPECT_EQ(LightenToContrast(RGB(255, 0, 0), RGB(128, 128, 128)), RGB(255, 255, 255));
}
}  // namespace
