/*
 * Checks how window placements are kept in the settings, from the text form of a rectangle up to
 * windows that are closed and opened again. The first two tests call the conversion functions
 * directly. The fixture tests start the application, move a window, exit or close it, and read the
 * stored values from the ini file. Rectangles are stored as left, top, right and bottom, while Qt
 * geometry is given as position and size, so the expected texts hold sums of the two.
 */
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "app/placement_text.h"
#include "app_test_support.h"
#include "platform/profile.h"
#include "res/command_ids.h"

namespace {

using apptest::AppTest;

TEST(PlacementTextTest, RectanglesAreWrittenInFixedFieldsAndReadAtFixedPositions) {
    struct Case {
        CRect rect;
        const char* text;
        CRect readBack;
    };
    // Each field is read from four characters, starting at positions 0, 5, 10 and 15. With -1200
    // in front, these hold "-120", " 002", " 084" and " 062", hence -120, 2, 84 and 62. A minus
    // sign takes one of the four places, so -8 is written as -008.
    const Case cases[] = {
        {{44, 22, 844, 622}, "0044 0022 0844 0622", {44, 22, 844, 622}},
        {{0, 0, 9999, 1}, "0000 0000 9999 0001", {0, 0, 9999, 1}},
        {{-8, -8, 1928, 1208}, "-008 -008 1928 1208", {-8, -8, 1928, 1208}},
        // Wider coordinates push the later fields right; the reader still takes the fixed
        // places, so the values come back cut and shifted.
        {{-1200, 22, 844, 622}, "-1200 0022 0844 0622", {-120, 2, 84, 62}},
        {{10, 20, 12345, 400}, "0010 0020 12345 0400", {10, 20, 1234, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatPlacementRect(c.rect), c.text);
        EXPECT_EQ(ParsePlacementRect(c.text), c.readBack);
    }
    // Short, empty and non-numeric fields read as 0; a number stops at a non-digit.
    EXPECT_EQ(ParsePlacementRect("0010 0020"), CRect(10, 20, 0, 0));
    // The fields are "abcd", "12x4", "+077" and "-": no digits give 0, the x ends the number at
    // 12, a plus sign is accepted, and a sign alone gives 0.
    EXPECT_EQ(ParsePlacementRect("abcd 12x4 +077 -"), CRect(0, 12, 77, 0));
    EXPECT_EQ(ParsePlacementRect(""), CRect());
}

TEST(PlacementTextTest, ShowStatesMapToIconizedAndMaximized) {
    // The inner pair is iconized first, then maximized.
    const std::pair<std::pair<int, int>, PlacementShow> cases[] = {
        {{0, 0}, PlacementShow::Normal},
        {{0, 1}, PlacementShow::Maximized},
        {{1, 0}, PlacementShow::Minimized},
        {{1, 1}, PlacementShow::MinimizedFromMaximized},
    };
    for (const auto& [values, show] : cases) {
        EXPECT_EQ(ShowFromProfile(values.first, values.second), show);
        // Neither -1 is a valid result, so a value that ProfileFromShow failed to set would be
        // noticed.
        int iconized = -1;
        int maximized = -1;
        ProfileFromShow(show, iconized, maximized);
        EXPECT_EQ(std::make_pair(iconized, maximized), values);
    }
    // A non-zero value other than 1 also counts as set. It stays out of the table because the way
    // back gives 1, not 7.
    EXPECT_EQ(ShowFromProfile(7, 0), PlacementShow::Minimized);
}

class FramePlacementTest : public AppTest {
protected:
    // The QSettings object is destroyed on return, which writes the value out, so a Start that
    // follows finds it in the file.
    void Write(const QString& key, const QVariant& value) {
        QSettings ini(SettingsFile(), QSettings::IniFormat);
        ini.setValue(key, value);
    }
    QVariant Read(const QString& key) {
        // A running application holds its writes until they are flushed.
        if (app) app->GetProfile()->Flush();
        QSettings ini(SettingsFile(), QSettings::IniFormat);
        return ini.value(key);
    }
};

TEST_F(FramePlacementTest, TheMainWindowReopensWhereItWasWithItsToolbarHidden) {
    ASSERT_TRUE(Start());
    // Right is 44 + 800 = 844 and bottom is 22 + 600 = 622, as expected in the stored text.
    Frame()->setGeometry(44, 22, 800, 600);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_TOOLBAR));
    Exit();
    EXPECT_EQ(Read("Main Frame/Rectangle").toString(), "0044 0022 0844 0622");
    EXPECT_EQ(Read("Main Frame/Iconized").toInt(), 0);
    EXPECT_EQ(Read("Main Frame/Maximized").toInt(), 0);

    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->geometry(), QRect(44, 22, 800, 600));
    EXPECT_FALSE(Frame()->isMaximized());
    EXPECT_TRUE(Frame()->ToolBar()->isHidden());
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_TOOLBAR).checked);
    EXPECT_FALSE(Frame()->statusBar()->isHidden());
}

TEST_F(FramePlacementTest, AMaximizedMainWindowReopensMaximizedAndRestoresToItsRectangle) {
    Write("Main Frame/Rectangle", "0100 0050 0740 0530");
    Write("Main Frame/Maximized", 1);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->isMaximized());
    // The width is 740 - 100 = 640 and the height 530 - 50 = 480. Exit must store this normal
    // rectangle again and not the maximized one.
    EXPECT_EQ(Frame()->normalGeometry(), QRect(100, 50, 640, 480));
    Exit();
    EXPECT_EQ(Read("Main Frame/Rectangle").toString(), "0100 0050 0740 0530");
    EXPECT_EQ(Read("Main Frame/Maximized").toInt(), 1);
    EXPECT_EQ(Read("Main Frame/Iconized").toInt(), 0);
}

TEST_F(FramePlacementTest, AWideCoordinateShiftsTheFieldsAndIsReadBackAtTheFixedPlaces) {
    ASSERT_TRUE(Start());
    // 10 + 9990 gives a right edge of 10000, five digits wide. The document window has a
    // five-character left edge instead, with its right at -1200 + 2044 = 844.
    Frame()->setGeometry(10, 20, 9990, 680);
    Child()->setGeometry(-1200, 22, 2044, 600);
    Exit();
    EXPECT_EQ(Read("Main Frame/Rectangle").toString(), "0010 0020 10000 0700");
    EXPECT_EQ(Read("Child Windows/Rectangle").toString(), "-1200 0022 0844 0622");

    // Read back at the fixed places: 10, 20, 1000 and "0 07" (0) for the main window;
    // -120, 2, 84 and 62 for the document window.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->geometry().topLeft(), QPoint(10, 20));
    // The right edge is read as 1000, so the width is 1000 - 10 = 990.
    EXPECT_EQ(Frame()->geometry().width(), 990);
    EXPECT_EQ(Child()->geometry().topLeft(), QPoint(-120, 2));
}

TEST_F(FramePlacementTest, ANewDocumentWindowTakesThePlaceOfTheLastOneClosed) {
    const QString page = DataFile("p.html");
    ASSERT_TRUE(apptest::WriteFile(page, "p"));
    ASSERT_TRUE(Start());
    Child()->setGeometry(10, 10, 390, 290);
    // Closing the document window is enough to store its placement; the application keeps running,
    // so Read has to flush the profile first.
    Child()->close();
    EXPECT_EQ(Read("Child Windows/Rectangle").toString(), "0010 0010 0400 0300");
    EXPECT_EQ(Read("Child Windows/Maximized").toInt(), 0);

    ASSERT_NE(app->OpenDocumentFile(page), nullptr);
    EXPECT_EQ(Child()->geometry(), QRect(10, 10, 390, 290));

    // A maximised window keeps its normal rectangle and comes back maximised.
    Child()->setGeometry(20, 30, 300, 200);
    Child()->showMaximized();
    ASSERT_TRUE(Child()->isMaximized());
    Child()->close();
    EXPECT_EQ(Read("Child Windows/Rectangle").toString(), "0020 0030 0320 0230");
    EXPECT_EQ(Read("Child Windows/Maximized").toInt(), 1);
    // An untitled document takes the stored placement just as an opened file does.
    ASSERT_NE(app->OnFileNew(), nullptr);
    EXPECT_TRUE(Child()->isMaximized());
}

}  // namespace
