/*
 * Checks a styled label by rendering it to an image and reading the pixels back. Ink is recognised
 * by colour, which yields a bounding box for placement and a pixel count for stroke weight. The
 * setters run before each grab, because the image shows only the state at that moment.
 */
#include "options/ui/styled_label.h"

#include <gtest/gtest.h>

#include <QImage>

#include "options_ui_support.h"

namespace {

using optionstest::CountColor;
using optionstest::Grab;

constexpr COLORREF kInk = RGB(200, 0, 0);
constexpr COLORREF kPaper = RGB(0, 160, 0);

// The desktop's fixed font, whatever is installed.
LOGFONTA FixedFont(int pixels) {
    LOGFONTA lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = 0x31;
    return lf;
}

// Starts from a null rectangle, which a union ignores, so an image without ink gives an empty
// result. Tolerance 60 admits softened glyph edges: a pixel of 85% kInk over kPaper is about (170,
// 24, 0) and counts, while pure kPaper is 200 off in red and does not.
QRect InkBounds(const QImage& image, COLORREF ink) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (optionstest::Near(image.pixel(x, y), ink, 60)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(StyledLabelTest, DrawsTheCaptionCentredInItsColoursOnItsBackground) {
    CStyledLabel label("Some Text");
    label.resize(240, 80);
    label.SetLogFont(FixedFont(16));
    label.SetForegroundColor(kInk).SetBackgroundColor(kPaper);
    const QImage image = Grab(&label);

    // The background fills the whole control, corners included.
    for (QPoint corner : {QPoint(0, 0), QPoint(239, 0), QPoint(0, 79), QPoint(239, 79)})
        EXPECT_EQ(image.pixel(corner), qRgb(0, 160, 0)) << corner.x() << "," << corner.y();
    const QRect ink = InkBounds(image, kInk);
    ASSERT_FALSE(ink.isEmpty());
    // One line, centred both ways (glyph sides and ascenders leave a few pixels).
    EXPECT_NEAR(ink.center().x(), 120, 12);
    EXPECT_NEAR(ink.center().y(), 40, 10);
    EXPECT_LT(ink.height(), 30);
}

TEST(StyledLabelTest, BoldAndItalicOverrideTheRecordsOwnStyle) {
    CStyledLabel label("Some Text");
    label.resize(240, 80);
    label.SetForegroundColor(kInk).SetBackgroundColor(kPaper);
    LOGFONTA heavy = FixedFont(16);
    heavy.lfWeight = 900;
    heavy.lfItalic = 1;

    // The record goes in before the overrides, so its 900 weight and italic flag are what they
    // must replace.
    label.SetLogFont(heavy).SetBold(false).SetItalic(false);
    EXPECT_EQ(label.LogFont().lfWeight, FW_NORMAL);
    EXPECT_EQ(label.LogFont().lfItalic, 0);
    const int plainInk = CountColor(Grab(&label), kInk, 60);

    label.SetLogFont(FixedFont(16)).SetBold(true);
    EXPECT_EQ(label.LogFont().lfWeight, FW_BOLD);
    // Same face and size as the plain count, so only heavier strokes can add ink.
    EXPECT_GT(CountColor(Grab(&label), kInk, 60), plainInk);
}

TEST(StyledLabelTest, WithoutABackgroundColourTheButtonFaceShows) {
    CStyledLabel label("Some Text");
    label.resize(100, 40);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    label.setPalette(palette);
    EXPECT_EQ(Grab(&label).pixel(0, 0), qRgb(10, 20, 30));
    label.SetBackgroundColor(kPaper);
    EXPECT_EQ(Grab(&label).pixel(0, 0), qRgb(0, 160, 0));
}

}  // namespace
