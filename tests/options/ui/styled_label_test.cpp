/*
 * Renders CStyledLabel into images and judges it by their pixels, using caption, background,
 * relief and palette colours far enough apart to tell which part painted a spot. The drawing tests
 * set up a label, grab it, then count the ink or measure its bounds. Two tables drive
 * parameterised tests: one pairs a setup with expected pixels, the other a hyperlink mode with the
 * outcome of a left press. Blinking and theme changes depend on the event loop, so those tests
 * wait for a state with a time limit. The remaining tests read back the font record and the
 * cursor.
 */
#include "options/ui/styled_label.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "support/options_ui_support.h"

namespace {

using optionstest::CountColor;
using optionstest::Grab;

// Ink and paper peak in different channels, so a tolerance of 60 for smoothed glyph edges does not
// take one for the other.
constexpr COLORREF kInk = RGB(200, 0, 0);
constexpr COLORREF kPaper = RGB(0, 160, 0);

// The desktop's fixed font, whatever is installed.
LOGFONTA FixedFont(int pixels) {
    LOGFONTA lf{};
    // A negative height asks for the character height in pixels, without the internal leading; the
    // face name stays empty from the zeroed record.
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = 0x31;
    return lf;
}

// Grows a rectangle by one 1x1 square per matching pixel: hits at (3, 4) and (7, 5) give left 3,
// top 4, width 5, height 2. Without a hit the result is a null rectangle, so callers test
// isEmpty() before they rely on its position.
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
    // Keeps the ink to the height of a single line of the 16-pixel font.
    EXPECT_LT(ink.height(), 30);
}

TEST(StyledLabelTest, BoldAndItalicOverrideTheRecordsOwnStyle) {
    CStyledLabel label("Some Text");
    label.resize(240, 80);
    label.SetForegroundColor(kInk).SetBackgroundColor(kPaper);
    // The record asks for weight 900 and italics, so the checks below prove that SetBold(false)
    // writes FW_NORMAL and SetItalic(false) clears the flag, instead of leaving the record's
    // values standing.
    LOGFONTA heavy = FixedFont(16);
    heavy.lfWeight = 900;
    heavy.lfItalic = 1;

    label.SetLogFont(heavy).SetBold(false).SetItalic(false);
    EXPECT_EQ(label.LogFont().lfWeight, FW_NORMAL);
    EXPECT_EQ(label.LogFont().lfItalic, 0);
    // Baseline for the bold check: same text, size and colour, so a higher count later can come
    // only from thicker strokes.
    const int plainInk = CountColor(Grab(&label), kInk, 60);

    label.SetLogFont(FixedFont(16)).SetBold(true);
    EXPECT_EQ(label.LogFont().lfWeight, FW_BOLD);
    EXPECT_GT(CountColor(Grab(&label), kInk, 60), plainInk);
}

TEST(StyledLabelTest, WithoutABackgroundColourTheButtonFaceShows) {
    CStyledLabel label("Some Text");
    label.resize(100, 40);
    // The palette is set on the label itself, so the expected face colour does not depend on the
    // desktop theme. The second grab shows that a background colour takes precedence over it.
    QPalette palette = label.palette();
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    label.setPalette(palette);
    EXPECT_EQ(Grab(&label).pixel(0, 0), qRgb(10, 20, 30));
    label.SetBackgroundColor(kPaper);
    EXPECT_EQ(Grab(&label).pixel(0, 0), qRgb(0, 160, 0));
}

// Colours no theme uses, so a pixel tells which part painted it.
constexpr COLORREF kRelief = RGB(250, 250, 0);
constexpr COLORREF kBehind = RGB(0, 0, 170);

// Gives each role that the paint cases look for its own colour: Button for the bare face, Dark and
// Light for the two sides of the sunken edge, WindowText for the frame. An expected pixel of (60,
// 60, 60) therefore means the dark side of the edge.
QPalette MarkedPalette(const QPalette& base) {
    QPalette p = base;
    p.setColor(QPalette::Button, QColor(10, 20, 30));
    p.setColor(QPalette::Dark, QColor(60, 60, 60));
    p.setColor(QPalette::Light, QColor(230, 230, 230));
    p.setColor(QPalette::WindowText, QColor(5, 5, 5));
    return p;
}

// One row of the paint table. `setup` runs on a label that already has its palette, font and ink
// colour, so a row states only what differs from that.
struct PaintCase {
    const char* name;
    std::function<void(CStyledLabel&)> setup;
    // Pixels whose colour the font cannot change.
    std::vector<std::pair<QPoint, QRgb>> pixels;
    // Whether the caption's ink shows at all.
    bool inkShows;
};

class StyledLabelPaintTest : public ::testing::TestWithParam<PaintCase> {};

TEST_P(StyledLabelPaintTest, PaintsItsPartsWhereTheyBelong) {
    // The label sits on a parent of its own colour, which only a transparent label shows.
    QWidget parent;
    // Parent and label have the same size, so the grabbed image has the label's coordinates and
    // the parent's colour shows only where the label paints nothing.
    parent.resize(240, 80);
    parent.setAutoFillBackground(true);
    QPalette behind = parent.palette();
    behind.setColor(QPalette::Window, QColor(0, 0, 170));
    parent.setPalette(behind);
    // The parent owns the label and deletes it when it goes out of scope.
    auto* label = new CStyledLabel("Some Text", &parent);
    label->resize(240, 80);
    label->setPalette(MarkedPalette(label->palette()));
    label->SetLogFont(FixedFont(16));
    label->SetForegroundColor(kInk);
    // Runs last, so that a case works on the finished label and can override what was set before
    // it.
    GetParam().setup(*label);
    const QImage image = Grab(&parent);
    for (const auto& [at, rgb] : GetParam().pixels)
        EXPECT_EQ(QColor(image.pixel(at)), QColor(rgb)) << at.x() << "," << at.y();
    // Only presence is compared, since the number of ink pixels depends on the installed font.
    // Where a background blink has swapped the colours, the background itself is in the ink colour
    // and already makes the count positive.
    EXPECT_EQ(CountColor(image, kInk, 60) > 0, GetParam().inkShows);
}

// Positions refer to a 240x80 label: (0, 0) and (239, 79) lie on the outermost ring of pixels, (1,
// 1) and (238, 78) on the next one. An edge or a frame alone takes the outer ring and leaves the
// second to the background; with both, the edge has the first ring, the frame the second, and the
// background starts at (2, 2).
const PaintCase kPaintCases[] = {
    PaintCase{"ButtonFaceWithoutABackground",
              [](CStyledLabel&) {},
              {{{0, 0}, qRgb(10, 20, 30)}, {{239, 79}, qRgb(10, 20, 30)}},
              true},
    PaintCase{"Frame",
              [](CStyledLabel& l) { l.SetBackgroundColor(kPaper).SetFrame(true); },
              {{{0, 0}, qRgb(5, 5, 5)}, {{239, 79}, qRgb(5, 5, 5)}, {{1, 1}, qRgb(0, 160, 0)}},
              true},
    PaintCase{"SunkenEdge",
              [](CStyledLabel& l) { l.SetBackgroundColor(kPaper).SetStaticEdge(true); },
              {{{0, 0}, qRgb(60, 60, 60)},
               {{239, 79}, qRgb(230, 230, 230)},
               {{1, 1}, qRgb(0, 160, 0)},
               {{238, 78}, qRgb(0, 160, 0)}},
              true},
    PaintCase{
        "EdgeOutsideTheFrame",
        [](CStyledLabel& l) { l.SetBackgroundColor(kPaper).SetStaticEdge(true).SetFrame(true); },
        {{{0, 0}, qRgb(60, 60, 60)},
         {{1, 1}, qRgb(5, 5, 5)},
         {{238, 78}, qRgb(5, 5, 5)},
         {{2, 2}, qRgb(0, 160, 0)}},
        true},
    PaintCase{"EdgesTakenAwayAgain",
              [](CStyledLabel& l) {
                  l.SetBackgroundColor(kPaper).SetStaticEdge(true).SetFrame(true);
                  // Both are switched off again, so the outermost ring must return to the
                  // background colour with no border left behind.
                  l.SetStaticEdge(false).SetFrame(false);
              },
              {{{0, 0}, qRgb(0, 160, 0)}},
              true},
    PaintCase{"TransparentShowsWhatIsBehind",
              [](CStyledLabel& l) { l.SetBackgroundColor(kPaper).SetTransparent(true); },
              {{{0, 0}, qRgb(0, 0, 170)}, {{239, 79}, qRgb(0, 0, 170)}},
              true},
    PaintCase{"TextBlinkStartsHidden",
              [](CStyledLabel& l) { l.SetBackgroundColor(kPaper).BlinkText(true); },
              {{{0, 0}, qRgb(0, 160, 0)}},
              false},
    PaintCase{"TextBlinkHidesOnTheButtonFaceToo",
              [](CStyledLabel& l) { l.BlinkText(true); },
              {{{0, 0}, qRgb(10, 20, 30)}},
              false},
    PaintCase{
        "TextBlinkHidesTheCaptionOnATransparentLabel",
        [](CStyledLabel& l) { l.SetBackgroundColor(kInk).SetTransparent(true).BlinkText(true); },
        {{{0, 0}, qRgb(0, 0, 170)}},
        false},
    PaintCase{"TextBlinkHidesTheEmbossedCopyToo",
              [](CStyledLabel& l) {
                  // The relief takes the ink colour here, so a copy left visible while the caption
                  // is hidden would be counted as ink and fail the case.
                  l.SetBackgroundColor(kPaper).SetEmbossColor(kInk).SetEmbossed(true, 1);
                  l.BlinkText(true);
              },
              {{{0, 0}, qRgb(0, 160, 0)}},
              false},
    PaintCase{
        "TextBlinkStoppedShowsTheCaption",
        [](CStyledLabel& l) { l.SetBackgroundColor(kPaper).BlinkText(true).BlinkText(false); },
        {{{0, 0}, qRgb(0, 160, 0)}},
        true},
    PaintCase{"BackgroundBlinkSwapsTheColours",
              [](CStyledLabel& l) { l.SetBackgroundColor(kPaper).BlinkBackground(true); },
              {{{0, 0}, qRgb(200, 0, 0)}, {{239, 79}, qRgb(200, 0, 0)}},
              true},
    PaintCase{"BackgroundBlinkStoppedSwapsBack",
              [](CStyledLabel& l) {
                  // Starting swaps ink and paper, stopping must swap them back: the corner goes
                  // from (200, 0, 0) to (0, 160, 0).
                  l.SetBackgroundColor(kPaper).BlinkBackground(true).BlinkBackground(false);
              },
              {{{0, 0}, qRgb(0, 160, 0)}},
              true},
    PaintCase{"EmbossedOnItsBackground",
              [](CStyledLabel& l) {
                  l.SetBackgroundColor(kPaper).SetEmbossColor(kRelief).SetEmbossed(true, 0);
              },
              {{{0, 0}, qRgb(0, 160, 0)}},
              true},
    PaintCase{"AngledOnItsBackground",
              [](CStyledLabel& l) { l.SetBackgroundColor(kPaper).SetAngle(90, true); },
              {{{0, 0}, qRgb(0, 160, 0)}, {{239, 79}, qRgb(0, 160, 0)}},
              true},
};

INSTANTIATE_TEST_SUITE_P(Cases, StyledLabelPaintTest, ::testing::ValuesIn(kPaintCases),
                         [](const ::testing::TestParamInfo<PaintCase>& info) {
                             // The row's name becomes part of the test name, so names must be
                             // unique and limited to characters that GoogleTest accepts there.
                             return std::string(info.param.name);
                         });

// A text blink starts in its hidden phase, so the test expects no ink, then waits for a shown
// phase and for a hidden one. Each grab directly follows its wait, to catch the label before the
// next change of phase.
TEST(StyledLabelTest, BlinkingTextComesBackOnTheTimerAndStopsWhenAsked) {
    CStyledLabel label("Some Text");
    label.resize(240, 80);
    label.SetLogFont(FixedFont(16));
    label.SetForegroundColor(kInk).SetBackgroundColor(kPaper).BlinkText(true);
    EXPECT_EQ(label.BlinkKind(), CStyledLabel::Blink::Text);
    EXPECT_EQ(CountColor(Grab(&label), kInk, 60), 0);
    // The 5000 ms are an upper limit, not the blink period; the wait ends as soon as the phase
    // changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return label.BlinkShown(); }, 5000));
    EXPECT_GT(CountColor(Grab(&label), kInk, 60), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !label.BlinkShown(); }, 5000));
    EXPECT_EQ(CountColor(Grab(&label), kInk, 60), 0);

    // A background blink replaces the text blink: one timer, one kind at a time.
    label.BlinkBackground(true);
    EXPECT_EQ(label.BlinkKind(), CStyledLabel::Blink::Background);
    // Stopping the text blink also ends the background blink that has replaced it: the kind falls
    // back to None and the caption shows.
    label.BlinkText(false);
    EXPECT_FALSE(label.IsBlinking());
    EXPECT_EQ(label.BlinkKind(), CStyledLabel::Blink::None);
    EXPECT_GT(CountColor(Grab(&label), kInk, 60), 0);
}

TEST(StyledLabelTest, EmbossedCopySitsOnePixelTowardsItsDirection) {
    CStyledLabel label("Some Text");
    label.resize(240, 80);
    label.SetLogFont(FixedFont(16));
    label.SetForegroundColor(kInk).SetBackgroundColor(kPaper).SetEmbossColor(kRelief);
    // Taken before embossing, as the reference for the caption's place. The next line makes sure
    // that an emboss colour alone paints no relief.
    const QRect plain = InkBounds(Grab(&label), kInk);
    EXPECT_EQ(CountColor(Grab(&label), kRelief, 30), 0);

    label.SetEmbossed(true, 0);
    const QRect upLeft = InkBounds(Grab(&label), kRelief);
    label.SetEmbossed(true, 1);
    const QRect downRight = InkBounds(Grab(&label), kRelief);
    ASSERT_FALSE(upLeft.isEmpty());
    ASSERT_FALSE(downRight.isEmpty());
    // The caption stays where it was, on top of its copy.
    EXPECT_EQ(InkBounds(Grab(&label), kInk), plain);
    // Direction 0 moves the copy by (-1, -1) and direction 1 by (+1, +1), so the two top left
    // corners lie (2, 2) apart.
    EXPECT_EQ(downRight.topLeft() - upLeft.topLeft(), QPoint(2, 2));
    EXPECT_EQ(label.EmbossColor(), kRelief);
}

TEST(StyledLabelTest, AngledCaptionRisesFromTheCentre) {
    CStyledLabel label("Some Text");
    label.resize(200, 200);
    label.SetLogFont(FixedFont(16));
    label.SetForegroundColor(kInk).SetBackgroundColor(kPaper);
    label.SetAngle(90, true);
    // The record counts in tenths of a degree, so 90 degrees become 900; the `true` makes the
    // orientation follow the escapement.
    EXPECT_EQ(label.LogFont().lfEscapement, 900);
    EXPECT_EQ(label.LogFont().lfOrientation, 900);
    const QRect ink = InkBounds(Grab(&label), kInk);
    ASSERT_FALSE(ink.isEmpty());
    // Turned a quarter left, the line runs upwards from the centre, its baseline there.
    EXPECT_GT(ink.height(), ink.width());
    // The centre of a 200-pixel label is at 100; the two extra pixels leave room for smoothed
    // edges.
    EXPECT_LE(ink.bottom(), 102);
    EXPECT_LE(ink.right(), 102);
}

TEST(StyledLabelTest, CaptionWithLineBreaksStartsAtTheTopLineByLine) {
    CStyledLabel label("Some Text");
    label.resize(240, 120);
    label.SetLogFont(FixedFont(16));
    label.SetForegroundColor(kInk).SetBackgroundColor(kPaper);
    const QRect one = InkBounds(Grab(&label), kInk);
    label.SetCaption("Some\r\nText");
    EXPECT_EQ(label.Caption(), "Some\r\nText");
    const QRect two = InkBounds(Grab(&label), kInk);
    ASSERT_FALSE(two.isEmpty());
    // The single line is centred vertically, while the broken caption starts at the top, so its
    // ink begins higher. It is also taller, and narrower because the words no longer share a line,
    // yet still centred horizontally.
    EXPECT_LT(two.top(), one.top());
    EXPECT_GT(two.height(), one.height());
    EXPECT_LT(two.width(), one.width());
    EXPECT_NEAR(two.center().x(), 120, 12);
}

TEST(StyledLabelTest, FontSettersChangeTheRecord) {
    CStyledLabel label("Some Text");
    // lfFaceName has room for 32 characters including the terminator, so of 40 letters 31 remain.
    // The short name set next must end properly, with no rest of the long one behind it.
    label.SetFaceName(std::string(40, 'F'));
    EXPECT_EQ(std::string(label.LogFont().lfFaceName), std::string(31, 'F'));
    label.SetFaceName("Mono");
    EXPECT_STREQ(label.LogFont().lfFaceName, "Mono");

    label.SetUnderline(true);
    EXPECT_EQ(label.LogFont().lfUnderline, 1);
    label.SetUnderline(false);
    EXPECT_EQ(label.LogFont().lfUnderline, 0);

    label.SetPointSize(10);
    const int ten = label.LogFont().lfHeight;
    label.SetPointSize(20);
    const int twenty = label.LogFont().lfHeight;
    // A character height, so negative, and twice the points twice the pixels.
    EXPECT_LT(ten, 0);
    // Each height is rounded to whole pixels on its own, hence the tolerance of 1. At 96 dpi, 10
    // points are 13.3 pixels, stored as -13, and 20 points are 26.7, stored as -27 rather than
    // -26.
    EXPECT_NEAR(twenty, 2 * ten, 1);
    EXPECT_EQ(label.LogFont().lfWidth, 0);
}

TEST(StyledLabelTest, HoverCursorShowsOverTheLabelAndGoesAway) {
    QWidget parent;
    parent.setCursor(Qt::IBeamCursor);
    auto* label = new CStyledLabel("Some Text", &parent);
    // A widget without a cursor of its own shows its parent's. Passing nullopt later must remove
    // the label's cursor, not set an arrow, or the parent's beam would not come back.
    EXPECT_EQ(label->cursor().shape(), Qt::IBeamCursor);
    label->SetHoverCursor(QCursor(Qt::PointingHandCursor));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    label->SetHoverCursor(std::nullopt);
    EXPECT_EQ(label->cursor().shape(), Qt::IBeamCursor);
    EXPECT_FALSE(label->HoverCursor().has_value());
}

TEST(StyledLabelTest, ANewThemeButtonFaceReachesOnlyALabelWithoutItsOwnBackground) {
    const QPalette before = QApplication::palette();
    CStyledLabel faced("Some Text");
    CStyledLabel coloured("Some Text");
    for (CStyledLabel* label : {&faced, &coloured}) label->resize(100, 40);
    coloured.SetBackgroundColor(kPaper);
    QPalette theme = before;
    theme.setColor(QPalette::Button, QColor(40, 50, 60));
    QApplication::setPalette(theme);
    // The new palette reaches widgets through the event loop.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return faced.palette().color(QPalette::Button) == QColor(40, 50, 60); }, 5000));
    // Both corners are grabbed while the theme is in force and checked only after the old palette
    // is back. The wait above is an EXPECT for the same reason: a timeout must not skip the
    // restore and leave the theme to later tests.
    const QRgb facedCorner = Grab(&faced).pixel(0, 0);
    const QRgb colouredCorner = Grab(&coloured).pixel(0, 0);
    QApplication::setPalette(before);
    EXPECT_EQ(facedCorner, qRgb(40, 50, 60));
    EXPECT_EQ(colouredCorner, qRgb(0, 160, 0));
}

// `notify` and `open` are the arguments for SetHyperlink; the other three are the expected
// outcomes: the opener is called, Clicked is emitted, the press is left unaccepted for the parent.
struct ClickCase {
    const char* name;
    bool notify;
    bool open;
    bool opens;
    bool tells;
    bool passesOn;
};

class StyledLabelClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(StyledLabelClickTest, LeftClickOpensTellsOrPassesOn) {
    const ClickCase& c = GetParam();
    CStyledLabel label("example.org/tagvane");
    label.resize(200, 40);
    std::vector<QUrl> opened;
    // Records the address in place of opening it, so no browser starts. It returns true to report
    // success.
    label.SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    label.SetHyperlink(c.notify, c.open);
    QSignalSpy clicked(&label, &CStyledLabel::Clicked);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the results can be read at once. A mouse
    // event starts out accepted; an unaccepted one means that the label ignored it.
    QApplication::sendEvent(&label, &press);
    EXPECT_EQ(!opened.empty(), c.opens);
    if (!opened.empty()) {
        EXPECT_EQ(opened.front(), QUrl("http://example.org/tagvane"));
    }
    EXPECT_EQ(clicked.count() > 0, c.tells);
    EXPECT_EQ(!press.isAccepted(), c.passesOn);
}

// In the last row both flags are set, yet only the opener is expected to run: a link that opened
// does not emit Clicked as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyledLabelClickTest,
    ::testing::Values(ClickCase{"Plain", false, false, false, false, true},
                      ClickCase{"Notifies", true, false, false, true, false},
                      ClickCase{"Link", false, true, true, false, false},
                      ClickCase{"LinkThatNotifies", true, true, true, false, false}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

}  // namespace
