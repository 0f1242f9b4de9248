/*
 * Draws and measures wrapped text on off-screen images, then checks the heights returned and the
 * pixels touched. Both tests take the row height and the column width from the surface before they
 * expect anything. The first compares measured height with drawn height for the same text, and the
 * second reads the image back after painting.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/qt/qt_surface.h"

namespace {

// Wrapped text as printing measures it; widths are taken from the font in use, so the
// cases hold for any font.
TEST(QtSurfaceWrapTest, RowsBreakAtSpacesAndInsideWordsTooWideForTheRow) {
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QtSurface dc(painter);
    const int row = dc.TextExtent(U"X").cy;
    // One pixel more than four letters, so "www www" cannot share a row and a longer unbroken word
    // is cut after each fourth letter.
    const int four = dc.TextExtent(U"wwww").cx + 1;
    const struct {
        const char* name;
        const char* text;
        int width;
        unsigned format;
        int rows;
    } cases[] = {
        {"fits", "ww", four, DT_WORDBREAK, 1},
        {"breaks after a space", "www www", four, DT_WORDBREAK, 2},
        {"breaks a word wider than the row", "wwwwwwwwwww", four, DT_WORDBREAK, 3},
        {"one row when single-line", "www www www", four, DT_SINGLELINE | DT_WORDBREAK, 1},
        {"an empty text is a row", "", four, DT_WORDBREAK, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dc.MeasureWrappedText(c.width, c.text, c.format), c.rows * row) << c.name;
        const CRect rect(0, 0, c.width, 400);
        EXPECT_EQ(dc.DrawWrappedText(rect, c.text, c.format, rect), c.rows * row) << c.name;
    }
}

TEST(QtSurfaceWrapTest, NothingIsDrawnOutsideTheClip) {
    QImage image(200, 200, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; the white fill is what lets any other colour count as
    // ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    QtSurface dc(painter);
    const int row = dc.TextExtent(U"X").cy;
    const int width = dc.TextExtent(U"XXXX").cx + 1;
    // Three rows of text, clipped to the middle one.
    dc.DrawWrappedText(CRect(0, 0, width, 200), "XXXX XXXX XXXX", DT_WORDBREAK,
                       CRect(0, row, width, 2 * row));
    // Painting has to end before the pixels are read back.
    painter.end();
    const auto inked = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    };
    EXPECT_FALSE(inked(0, row));
    EXPECT_TRUE(inked(row, 2 * row));
    EXPECT_FALSE(inked(2 * row, 200));
}

}  // namespace
