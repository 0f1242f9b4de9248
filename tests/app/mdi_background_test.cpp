#include <QApplication>
#include <QMdiArea>
#include <QPalette>

#include "support/app_test_support.h"

namespace {

using apptest::AppTest;

// The shade behind the document windows is the palette's, and follows a later change of
// the desktop's colours.
TEST_F(AppTest, TheAreaBehindTheWindowsTakesThePalettesDarkShadeAndFollowsIt) {
    const QPalette saved = QApplication::palette();
    ASSERT_TRUE(Start());
    QMdiArea* area = Frame()->MdiArea();
    EXPECT_EQ(area->background().color(), saved.color(QPalette::Dark));

    QPalette dark = saved;
    dark.setColor(QPalette::Dark, QColor(0x14, 0x16, 0x18));
    QApplication::setPalette(dark);
    QApplication::processEvents();
    EXPECT_EQ(area->background().color(), QColor(0x14, 0x16, 0x18));

    QApplication::setPalette(saved);
    QApplication::processEvents();
    EXPECT_EQ(area->background().color(), saved.color(QPalette::Dark));
}
}  // namespace
