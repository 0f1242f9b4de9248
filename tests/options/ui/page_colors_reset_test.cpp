// Reset on the Colors page derives the first-run colours from the palette of the moment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "options/readable_colors.h"
#include "options/syntax_settings.h"
#include "options/ui/dlg_options.h"
#include "options/ui/page_colors.h"
#include "platform/memory_profile.h"
#include "platform/qt/qt_system_colors.h"
#include "platform/system_colors.h"

namespace {

// Member initialisers run before SetUp, so `saved` holds the palette from before the test body
// changes it. The application palette is shared by the whole process, so TearDown puts it back
// even when an ASSERT ends the body early.
class PageColorsResetTest : public testing::Test {
protected:
    void SetUp() override { InstallQtSystemColors(); }
    void TearDown() override {
        SetSysColorProvider(nullptr);
        QApplication::setPalette(saved);
    }

    const QPalette saved = QApplication::palette();
};

TEST_F(PageColorsResetTest, ResetAfterTheDesktopTurnedDarkGivesReadableColoursUntilApplied) {
    QPalette light = saved;
    light.setColor(QPalette::Base, QColor(255, 255, 255));
    light.setColor(QPalette::Text, QColor(0, 0, 0));
    QApplication::setPalette(light);
    MemoryProfile profile;
    SyntaxSettings settings;
    // The colours are derived while the light palette is in force, which gives the blue pinned on
    // the next line. The desktop turns dark afterwards without a new call, so the settings keep
    // this blue to the end.
    settings.InitializeFromStore(profile, "Marrowick");
    ASSERT_EQ(settings.GetTextColor(CI_TAG), RGB(0, 0, 255));

    QPalette dark = saved;
    dark.setColor(QPalette::Base, QColor(0x1B, 0x1E, 0x20));
    dark.setColor(QPalette::Text, QColor(0xFC, 0xFC, 0xFC));
    dark.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
    // One step off Text in the blue channel (0xFB, not 0xFC), so the CI_SELTEXT check can tell the
    // two roles apart.
    dark.setColor(QPalette::HighlightedText, QColor(0xFC, 0xFC, 0xFB));
    QApplication::setPalette(dark);
    const COLORREF base = RGB(0x1B, 0x1E, 0x20);

    CDlgOptions sheet(settings, nullptr, 0);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    CPageColors* page = sheet.PageColors();
    // What was stored is what the page starts from.
    EXPECT_EQ(page->WorkTextColors().at(CI_TAG), RGB(0, 0, 255));
    QPushButton* reset = nullptr;
    // Found by its caption, mnemonic included; the ASSERT below stops the test before a null
    // button would be clicked.
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->text() == "R&eset") reset = button;
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);

    // Text colours are held to a minimum contrast, not to exact values, while the background must
    // be the palette's Base exactly.
    for (int slot : {CI_TAG, CI_COMMENT, CI_NUMBER, CI_STRING, CI_TAGPARAMETER, CI_ERRORTEXT}) {
        EXPECT_EQ(page->WorkBackColors().at(slot), base) << slot;
        EXPECT_GE(readable_colors::ContrastRatio(page->WorkTextColors().at(slot), base),
                  readable_colors::kMinTextContrast)
            << slot;
    }
    EXPECT_EQ(page->WorkBackColors().at(CI_SELBKGND), RGB(0x3D, 0xAE, 0xE9));
    EXPECT_EQ(page->WorkTextColors().at(CI_SELTEXT), RGB(0xFC, 0xFC, 0xFB));
    // The settings themselves wait for Apply.
    EXPECT_EQ(settings.GetTextColor(CI_TAG), RGB(0, 0, 255));
}
}  // namespace
