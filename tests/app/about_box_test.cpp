/*
 * Drives the About box and its link control with widget events and reads the link's state back.
 * The fixture shows a fresh box for each test and hands it an opener that records the URL and
 * answers with a flag, so a click there starts no browser. The colour test does without the
 * fixture: it builds links in plain windows and sets the link colours itself.
 */
#include "app/about_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <vector>

#include "app/hyper_link.h"
#include "support/app_test_support.h"

namespace {

struct AboutBoxTest : ::testing::Test {
    std::vector<QUrl> opened;
    // The opener reads this at the time of the call, so a test may change it after the box is
    // shown.
    bool openerSucceeds = true;
    // Declared last so that it is destroyed first: the opener inside it refers to the two members
    // above.
    std::unique_ptr<CAboutBox> box;

    void SetUp() override {
        box = std::make_unique<CAboutBox>(nullptr, [this](const QUrl& url) {
            opened.push_back(url);
            return openerSucceeds;
        });
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    }
    // Timers still parented to ModalWatchers() are deleted here, so none of them can fire during a
    // later test.
    void TearDown() override { qDeleteAll(apptest::ModalWatchers().findChildren<QTimer*>()); }
    CHyperLink& Link() { return *box->Link(); }
};

TEST_F(AboutBoxTest, ShowsTheProgramAndItsVersion) {
    EXPECT_EQ(box->windowTitle(), "About Tagvane");
    QStringList texts;
    for (QLabel* label : box->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Tagvane Version 2.1"));
}

TEST_F(AboutBoxTest, TheLinkIsBlueUnderlinedAndAsWideAsItsText) {
    EXPECT_TRUE(Link().Target().startsWith("https://"));
    EXPECT_EQ(Link().toolTip(), Link().Target());
    EXPECT_TRUE(Link().font().underline());
    EXPECT_EQ(Link().TextColor(), QColor(0, 0, 255));
    EXPECT_EQ(Link().cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Link().width(), QFontMetrics(Link().font()).horizontalAdvance(Link().text()));
}

TEST_F(AboutBoxTest, ClickAndSpaceOpenTheAddressAndItStaysBlue) {
    QTest::mouseClick(&Link(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), Link().Target());
    EXPECT_TRUE(Link().WasFollowed());
    EXPECT_TRUE(Link().hasFocus());
    EXPECT_EQ(Link().TextColor(), QColor(0, 0, 255));

    QTest::keyClick(&Link(), Qt::Key_Space);
    EXPECT_EQ(opened.size(), 2u);
    QTest::keyClick(&Link(), Qt::Key_A);
    EXPECT_EQ(opened.size(), 2u) << "only Space opens the link";
}

TEST_F(AboutBoxTest, ReleasingAwayFromTheLinkDoesNotOpenIt) {
    QTest::mousePress(&Link(), Qt::LeftButton);
    // The point is in the link's own coordinates, so (-5, -5) lies above and to the left of it.
    QTest::mouseRelease(&Link(), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_TRUE(opened.empty());
}

TEST_F(AboutBoxTest, AFailedOpenIsReportedAndTheLinkIsNotVisited) {
    openerSucceeds = false;
    QString text;
    // Armed before the click, because the box comes up while the click is being handled.
    const auto answered = apptest::AnswerMessageBox(QMessageBox::Ok, &text);
    QTest::mouseClick(&Link(), Qt::LeftButton);
    EXPECT_TRUE(*answered);
    // The reason names what could not be opened.
    EXPECT_TRUE(text.startsWith("Can't open link:\n\nNo program could open "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("marrowick")) << text.toStdString();
    EXPECT_FALSE(Link().WasFollowed());
}

TEST(HyperLinkTest, ColourFollowsPointerFocusAndVisits) {
    CHyperLink::SetLinkColors(Qt::blue, Qt::darkCyan, Qt::magenta, Qt::red);
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool over, focused, followed;
        QColor expected;
    };
    const std::uint32_t base = HLS_UNDERLINE | HLS_FOCUSONCLICK;
    // The hover row is focused too: red instead of dark cyan shows that the hover colour wins over
    // focus.
    const Case cases[] = {
        {"plain", base, false, false, false, Qt::blue},
        {"over without hover colour", base, true, false, false, Qt::blue},
        {"over with hover colour", base | HLS_HOVERCOLOUR, true, true, false, Qt::red},
        {"focused", base, false, true, false, Qt::darkCyan},
        {"focused, plain when active", base | HLS_PLAINWHENACTIVE, false, true, false, Qt::blue},
        {"visited", base, false, false, true, Qt::magenta},
    };
    for (const Case& c : cases) {
        QWidget window;
        // The window owns the link and deletes it at the end of each round.
        auto* link = new CHyperLink("example.org", &window, c.flags);
        // Answering true lets FollowLink() count as a visit without starting a program.
        link->SetOpener([](const QUrl&) { return true; });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (c.followed) link->FollowLink();
        if (c.focused) link->setFocus();
        if (c.over) {
            // Sent straight to the link, so the result does not depend on where the real pointer
            // is.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(link, &enter);
        }
        EXPECT_EQ(link->TextColor(), c.expected) << c.name;
    }
}

}  // namespace
