/*
 * Checks how window positions are stored in the settings and brought back. A rectangle is written
 * as text with fixed places, read back from those places and then fitted onto a screen or into the
 * MDI area. The first tests take these steps singly, with numbers worked out by hand. The later
 * ones start and exit the whole application and compare the settings file with the real windows;
 * they write settings only while no application is running, because its exit stores placements of
 * its own.
 */
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <climits>
#include <optional>

#include "app/windows/placement_fit.h"
#include "app/windows/placement_text.h"
#include "support/app_test_support.h"
#include "platform/profile.h"
#include "res/command_ids.h"

namespace {

using apptest::AppTest;

// Each field is four characters with a space between, so the reader starts at positions 0, 5, 10
// and 15. A minus sign takes one of the four places, which makes -8 "-008".
TEST(PlacementTextTest, RectanglesAreWrittenInFixedFieldsAndReadAtFixedPositions) {
    struct Case {
        CRect rect;
        const char* text;
        CRect readBack;
    };
    // In "-1200 0022 0844 0622" the first number takes five places, so the four fields read are
    // "-120", " 002", " 084" and " 062", giving -120, 2, 84 and 62.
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
    // The fields are "abcd", "12x4", "+077" and "-": no number, 12 up to the x, 77 with its sign,
    // and a sign without digits.
    EXPECT_EQ(ParsePlacementRect("abcd 12x4 +077 -"), CRect(0, 12, 77, 0));
    EXPECT_EQ(ParsePlacementRect(""), CRect());
}

// ReadPlacementRect reads the same places but gives no rectangle when one of them has no number,
// where ParsePlacementRect would put 0. This keeps a damaged text apart from a real position at 0.
TEST(PlacementTextTest, ATextWithoutANumberAtEachPlaceReadsAsNone) {
    // In the row of long numbers the places cut out "9999", "999 ", "9999" and "999 ", a rectangle
    // of no size far from the screen. Leading spaces, a plus sign and text behind the fourth field
    // do no harm.
    const std::pair<const char*, std::optional<CRect>> cases[] = {
        {"0044 0022 0844 0622", CRect(44, 22, 844, 622)},
        {"-1200 0022 0844 0622", CRect(-120, 2, 84, 62)},
        {"   7 +020 0030 0040 and more", CRect(7, 20, 30, 40)},
        {"99999999 -99999999 2147483647 -2147483648", CRect(9999, 999, 9999, 999)},
        {"", std::nullopt},
        {"0000 0000 0000", std::nullopt},
        {"abcd 12x4 +077 -", std::nullopt},
        {"0010 0020 0030 x040", std::nullopt},
        {"0010 0020 0030 -", std::nullopt},
    };
    for (const auto& [text, rect] : cases) EXPECT_EQ(ReadPlacementRect(text), rect) << text;
}

TEST(PlacementFitTest, AWindowThatDoesNotFitIsBroughtOntoTheScreenAtAUsableSize) {
    // Two screens side by side, the second smaller; a title bar 30 pixels tall.
    const std::vector<CRect> screens{CRect(0, 0, 1920, 1080), CRect(1920, 0, 3200, 1024)};
    // The placed rectangle leaves out the title bar, so its top must stay at 30 or lower down for
    // the bar to be seen.
    const FrameExtents title{0, 30, 0, 0};
    // Comes out as 9999, 999, 9999, 999; it serves below as the hard case of a window far away and
    // without size.
    const CRect brief = *ReadPlacementRect("99999999 -99999999 2147483647 -2147483648");
    // The rows show the rules together. A size below 400 by 300 is raised to it, one above the
    // screen is cut, and then the window is moved just far enough. One that touches no screen goes
    // to the first. One across both goes where more of it lies: 1700 to 2500 has 220 pixels on the
    // first and 580 on the second, so it starts at 1920. The full int range has a width that does
    // not fit in an int, so sizes must not overflow.
    const struct {
        const char* name;
        CRect placed;
        CRect expected;
    } cases[] = {
        {"fits", {100, 100, 900, 700}, {100, 100, 900, 700}},
        {"fits on the second screen", {2000, 100, 2800, 700}, {2000, 100, 2800, 700}},
        {"far off and of no size", brief, {1520, 780, 1920, 1080}},
        {"the whole int range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 30, 1920, 1080}},
        {"off the top left", {-5000, -3000, -4200, -2400}, {0, 30, 800, 630}},
        {"upside down", {500, 400, 100, 100}, {500, 400, 900, 700}},
        {"no size", {100, 100, 100, 100}, {100, 100, 500, 400}},
        {"smaller than usable", {100, 100, 300, 200}, {100, 100, 500, 400}},
        {"larger than the screen", {50, 50, 4000, 3000}, {0, 30, 1920, 1080}},
        {"partly off the left", {-300, 100, 500, 700}, {0, 100, 800, 700}},
        {"the title bar above the top", {100, 10, 900, 610}, {100, 30, 900, 630}},
        {"partly off the right of the second screen",
         {3000, 100, 3800, 700},
         {2400, 100, 3200, 700}},
        {"partly off the bottom", {100, 800, 900, 1400}, {100, 480, 900, 1080}},
        {"across two screens, mostly the second", {1700, 100, 2500, 700}, {1920, 100, 2720, 700}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitPlacement(c.placed, screens, kMainWindowMinimum, title), c.expected) << c.name;

    // A screen smaller than the minimum is filled; with no screen the rectangle is kept.
    EXPECT_EQ(FitPlacement({10, 40, 200, 100}, {CRect(0, 0, 320, 240)}, kMainWindowMinimum, title),
              CRect(0, 30, 320, 240));
    // Without a screen there is nothing to fit to, and a screen of no size counts the same; both
    // give the rectangle back unchanged.
    EXPECT_EQ(FitPlacement(brief, {}, kMainWindowMinimum, title), brief);
    EXPECT_EQ(FitPlacement(brief, {CRect(0, 0, 0, 0)}, kMainWindowMinimum, title), brief);

    // Document windows in an MDI area, their title bars inside their rectangles.
    const std::vector<CRect> area{CRect(0, 0, 700, 500)};
    // No title is passed here, so a top of 0 is allowed. The smallest size is 200 by 150, which
    // puts the far-off rectangle into the bottom right corner, at 500, 350.
    EXPECT_EQ(FitPlacement(brief, area, kDocumentWindowMinimum), CRect(500, 350, 700, 500));
    // The width of 204 is large enough and stays, the height of 60 is raised to 150, and the left
    // edge moves from -120 to 0.
    EXPECT_EQ(FitPlacement({-120, 2, 84, 62}, area, kDocumentWindowMinimum), CRect(0, 2, 204, 152));
    EXPECT_EQ(FitPlacement({10, 0, 400, 300}, area, kDocumentWindowMinimum),
              CRect(10, 0, 400, 300));
}

TEST(PlacementTextTest, ShowStatesMapToIconizedAndMaximized) {
    // The pairs are iconized first, then maximized. A minimized window remembers whether it was
    // maximized before, so all four pairs differ.
    const std::pair<std::pair<int, int>, PlacementShow> cases[] = {
        {{0, 0}, PlacementShow::Normal},
        {{0, 1}, PlacementShow::Maximized},
        {{1, 0}, PlacementShow::Minimized},
        {{1, 1}, PlacementShow::MinimizedFromMaximized},
    };
    for (const auto& [values, show] : cases) {
        EXPECT_EQ(ShowFromProfile(values.first, values.second), show);
        // Starts at -1, which no state stands for, so a value left unwritten would show.
        int iconized = -1;
        int maximized = -1;
        ProfileFromShow(show, iconized, maximized);
        EXPECT_EQ(std::make_pair(iconized, maximized), values);
    }
    // Any iconized value other than 0 counts, not only 1.
    EXPECT_EQ(ShowFromProfile(7, 0), PlacementShow::Minimized);
}

class FramePlacementTest : public AppTest {
protected:
    // Call this while no application runs, or its exit may overwrite the value. The change reaches
    // the file when `ini` is destroyed.
    void Write(const QString& key, const QVariant& value) {
        QSettings ini(SettingsFile(), QSettings::IniFormat);
        ini.setValue(key, value);
    }
    // Opens the file anew for each call, so it sees what has really been written.
    QVariant Read(const QString& key) {
        // A running application holds its writes until they are flushed.
        if (app) app->GetProfile()->Flush();
        QSettings ini(SettingsFile(), QSettings::IniFormat);
        return ini.value(key);
    }
};

TEST_F(FramePlacementTest, TheMainWindowReopensWhereItWasWithItsToolbarHidden) {
    ASSERT_TRUE(Start());
    // Stored as corners, not as a size: 44 + 700 gives 744 and 100 + 500 gives 600.
    Frame()->setGeometry(44, 100, 700, 500);
    // The command switches the toolbar over, and it shows at first, so one call hides it.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_TOOLBAR));
    Exit();
    EXPECT_EQ(Read("Main Frame/Rectangle").toString(), "0044 0100 0744 0600");
    EXPECT_EQ(Read("Main Frame/Iconized").toInt(), 0);
    EXPECT_EQ(Read("Main Frame/Maximized").toInt(), 0);

    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->geometry(), QRect(44, 100, 700, 500));
    EXPECT_FALSE(Frame()->isMaximized());
    EXPECT_TRUE(Frame()->ToolBar()->isHidden());
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_TOOLBAR).checked);
    EXPECT_FALSE(Frame()->statusBar()->isHidden());
}

TEST_F(FramePlacementTest, AMaximizedMainWindowReopensMaximizedAndRestoresToItsRectangle) {
    // These corners make a window of 640 by 480, which must still be there as the normal rectangle
    // behind the maximized one.
    Write("Main Frame/Rectangle", "0100 0050 0740 0530");
    Write("Main Frame/Maximized", 1);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->isMaximized());
    EXPECT_EQ(Frame()->normalGeometry(), QRect(100, 50, 640, 480));
    Exit();
    // The normal rectangle is stored, not the size of the screen; otherwise restoring the window
    // after the next start would change nothing.
    EXPECT_EQ(Read("Main Frame/Rectangle").toString(), "0100 0050 0740 0530");
    EXPECT_EQ(Read("Main Frame/Maximized").toInt(), 1);
    EXPECT_EQ(Read("Main Frame/Iconized").toInt(), 0);
}

TEST_F(FramePlacementTest, AWideCoordinateShiftsTheFieldsAndIsReadBackAtTheFixedPlaces) {
    ASSERT_TRUE(Start());
    // The right edge is 10 + 9990 = 10000, a digit too many for its field. In the document window
    // it is the left edge, -1200, that is too wide.
    Frame()->setGeometry(10, 20, 9990, 680);
    Child()->setGeometry(-1200, 22, 2044, 600);
    Exit();
    EXPECT_EQ(Read("Main Frame/Rectangle").toString(), "0010 0020 10000 0700");
    EXPECT_EQ(Read("Child Windows/Rectangle").toString(), "-1200 0022 0844 0622");

    // Read back at the fixed places: 10, 20, 1000 and "0 07" (0) for the main window,
    // which as wide as the screen at most and as tall as the least usable comes onto it;
    // -120, 2, 84 and 62 for the document window, which comes into the area at its left.
    ASSERT_TRUE(Start());
    // The screen depends on the machine, so the expected width of 1000 - 10 = 990 is limited to
    // what it offers.
    const QRect screen = Frame()->screen()->availableGeometry();
    EXPECT_EQ(Frame()->geometry().size(),
              QSize(std::min(990, screen.width()), kMainWindowMinimum.cy));
    EXPECT_EQ(Child()->geometry(), QRect(0, 2, 204, kDocumentWindowMinimum.cy));
}

// Texts such as a hand-edited settings file may hold: a window too far off or of no size
// comes onto the screen (its document windows into the MDI area) at a usable size; a text
// that is not four numbers leaves the windows where they go without one.
TEST_F(FramePlacementTest, AStoredPlacementOffTheScreenOrMalformedLeavesTheWindowsUsable) {
    ASSERT_TRUE(Start());
    const QRect screen = Frame()->screen()->availableGeometry();
    // Taken from a start without stored placements, to compare with at the end.
    const QRect defaultMain = Frame()->geometry();
    const QRect defaultChild = Child()->geometry();
    // Leaves first, since exiting stores the present placements and would overwrite the texts
    // written next.
    Exit();

    const char* const offScreen = "99999999 -99999999 2147483647 -2147483648";
    Write("Main Frame/Rectangle", offScreen);
    Write("Child Windows/Rectangle", offScreen);
    ASSERT_TRUE(Start());
    const QRect main = Frame()->geometry();
    EXPECT_TRUE(screen.contains(main)) << main.x() << "," << main.y();
    EXPECT_GE(main.width(), kMainWindowMinimum.cx);
    EXPECT_GE(main.height(), kMainWindowMinimum.cy);
    const QRect area = Frame()->MdiArea()->viewport()->rect();
    const QRect child = Child()->geometry();
    EXPECT_TRUE(area.contains(child)) << child.x() << "," << child.y();
    // The stored rectangle has no size, so the document window gets exactly the smallest one.
    EXPECT_EQ(child.size(), QSize(kDocumentWindowMinimum.cx, kDocumentWindowMinimum.cy));
    Exit();

    // Three numbers do not make a rectangle, so the windows must open as on the first start. Read
    // as zeros, the text would instead give windows of the smallest size in the top left corner.
    Write("Main Frame/Rectangle", "0000 0000 0000");
    Write("Child Windows/Rectangle", "0000 0000 0000");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->geometry(), defaultMain);
    EXPECT_EQ(Child()->geometry(), defaultChild);
}

TEST_F(FramePlacementTest, ANewDocumentWindowTakesThePlaceOfTheLastOneClosed) {
    const QString page = DataFile("p.html");
    ASSERT_TRUE(apptest::WriteFile(page, "p"));
    ASSERT_TRUE(Start());
    Child()->setGeometry(10, 10, 390, 290);
    Child()->close();
    // The application is still running: closing the document window is enough to store its place,
    // and Read has it flushed to the file.
    EXPECT_EQ(Read("Child Windows/Rectangle").toString(), "0010 0010 0400 0300");
    EXPECT_EQ(Read("Child Windows/Maximized").toInt(), 0);

    ASSERT_NE(app->OpenDocumentFile(page), nullptr);
    EXPECT_EQ(Child()->geometry(), QRect(10, 10, 390, 290));

    // A maximised window keeps its normal rectangle and comes back maximised.
    Child()->setGeometry(20, 30, 300, 200);
    // The rectangle set just before must be the one stored, 20 + 300 = 320 and 30 + 200 = 230, and
    // not the area the maximized window fills.
    Child()->showMaximized();
    ASSERT_TRUE(Child()->isMaximized());
    Child()->close();
    EXPECT_EQ(Read("Child Windows/Rectangle").toString(), "0020 0030 0320 0230");
    EXPECT_EQ(Read("Child Windows/Maximized").toInt(), 1);
    // An empty new document takes over the state as well, not only one opened from a file.
    ASSERT_NE(app->OnFileNew(), nullptr);
    EXPECT_TRUE(Child()->isMaximized());
}

}  // namespace
