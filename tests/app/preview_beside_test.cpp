#include <QFileInfo>
#include <QQuickWindow>
#include <QWindow>
#include <QSplitter>
#include <QTabBar>

#include "app/windows/live_preview.h"
#include "app/windows/face_tabs.h"
#include "res/command_ids.h"
#include "support/app_test_support.h"

namespace {

using apptest::AppTest;
using apptest::ReadAll;

class PreviewBesideTest : public AppTest {
protected:
    bool StartWithPage(const QByteArray& bytes = "<p>one</p>\r\n<p>two</p>") {
        page = MakeFile("site/page.html", bytes);
        return Start({page});
    }
    std::string Text() const { return Doc()->GetSourceText(); }
    bool HasFocus(QWidget* pane) const {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == pane || pane->isAncestorOf(focus));
    }
    FaceTabs* Tabs() const { return static_cast<FaceTabs*>(Child()->GetTabControl()); }

    QString page;
};

TEST_F(PreviewBesideTest, BothFacesShowTogetherAndF6MovesTheKeyboardBetweenThem) {
    ASSERT_TRUE(StartWithPage());
    // The preview is made when first shown, here beside the source.
    EXPECT_EQ(Child()->PreviewView(), nullptr);
    ASSERT_TRUE(LoadsPreview(
        [&] { QTest::keyClick(Source(), Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier); }));
    CTagvaneView* preview = Child()->PreviewView();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(Child()->IsBeside());
    EXPECT_TRUE(Source()->isVisible());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(ReadAll(preview->PreviewFile()).toStdString(), Text());
    EXPECT_TRUE(Tabs()->BothChosen());
    for (int id : {ID_VIEW_SOURCE, ID_VIEW_PREVIEW, ID_VIEW_BESIDE})
        EXPECT_TRUE(Frame()->QueryCommand(id).checked) << id;
    EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_REFRESH).enabled);
    // The source keeps the keyboard, and the source's commands follow it.
    EXPECT_TRUE(HasFocus(Source()));
    EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_SOURCE);

    QTest::keyClick(Source(), Qt::Key_F6);
    EXPECT_TRUE(HasFocus(preview));
    EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_PREVIEW);
    EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_SOURCE).checked);  // still both
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(HasFocus(Source()));

    // Ctrl+Q goes back to the face the keyboard is in; the source kept its place.
    QTest::keyClick(Source(), Qt::Key_End);
    const CPoint caret = SourceView()->CursorPos();
    QTest::keyClick(Source(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(Child()->IsBeside());
    EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_SOURCE);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(Tabs()->BothChosen());
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_PREVIEW).checked);
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_REFRESH).enabled);
    EXPECT_FALSE(Frame()->QueryCommand(ID_NEXT_PANE).enabled);
    EXPECT_EQ(SourceView()->CursorPos(), caret);

    // Again side by side; a click on the Preview tab shows the preview alone.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_BESIDE));
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(1).center());
    EXPECT_FALSE(Child()->IsBeside());
    EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_PREVIEW);
    EXPECT_FALSE(Source()->isVisible());
}

// A page drawn through OpenGL would make the main window compose all of itself through
// OpenGL at every repaint from then on, each key's in any document: it stays a plain window.
TEST_F(PreviewBesideTest, AShownPageLeavesTheMainWindowPaintingPlainly) {
    ASSERT_TRUE(StartWithPage());
    ASSERT_TRUE(LoadsPreview([&] { ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_BESIDE)); }));
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    QTest::keyClick(Source(), Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClicks(Source(), "x");
    QApplication::processEvents();
    ASSERT_NE(Frame()->windowHandle(), nullptr);
    EXPECT_EQ(Frame()->windowHandle()->surfaceType(), QSurface::RasterSurface);
}

TEST_F(PreviewBesideTest, NewWindowsOpenAsTheLastWasLeftWithTheSplitWhereItWas) {
    ASSERT_TRUE(StartWithPage());
    Child()->resize(1000, 600);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_BESIDE));
    QSplitter* split = Child()->Faces().Splitter();
    const int total = split->sizes()[0] + split->sizes()[1];
    split->setSizes({total / 4, total - total / 4});
    Q_EMIT split->splitterMoved(total / 4, 1);

    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_NEW));
    CChildFrame* second = Child();
    EXPECT_TRUE(second->IsBeside());
    second->resize(1000, 600);
    QApplication::processEvents();
    const QList<int> sizes = second->Faces().Splitter()->sizes();
    EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), 0.25, 0.02);

    // One face again: the next window opens so.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_TOGGLE));
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_NEW));
    EXPECT_FALSE(Child()->IsBeside());
    EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_SOURCE);
}

TEST_F(PreviewBesideTest, BesideTheSourceThePreviewFollowsTypingAndHiddenItDoesNot) {
    ASSERT_TRUE(StartWithPage());
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_BESIDE); }));
    CTagvaneView* preview = Child()->PreviewView();
    ASSERT_NE(preview, nullptr);
    QTest::keyClick(Source(), Qt::Key_End, Qt::ControlModifier);
    // Keys in quick succession make one refresh, after the pause.
    QSignalSpy loads(preview->Browser(), &QWebEngineView::loadFinished);
    QTest::keyClicks(Source(), "<h2>typed</h2>");
    EXPECT_TRUE(Child()->Live()->Pending());
    EXPECT_EQ(loads.count(), 0);
    ASSERT_TRUE(loads.wait(5000));
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(ReadAll(preview->PreviewFile()).toStdString(), Text());
    EXPECT_TRUE(apptest::PageText(preview->Browser()).endsWith("typed"));

    // The preview alone, and then the source alone: the hidden preview waits for its turn.
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    Frame()->ExecuteCommand(ID_VIEW_SOURCE);
    const QByteArray previewed = ReadAll(preview->PreviewFile());
    QTest::keyClicks(Source(), "<p>more</p>");
    EXPECT_FALSE(Child()->Live()->Pending());
    EXPECT_EQ(ReadAll(preview->PreviewFile()), previewed);
}

TEST_F(PreviewBesideTest, APageTooLargeToFollowIsRefreshedOnF5AndThePreviewSaysSo) {
    QByteArray big = "<p>first</p>\n";
    const QByteArray line(1000, 'x');
    while (std::size_t(big.size()) <= LivePreview::kLiveLimitBytes) big += line + "\n";
    ASSERT_TRUE(StartWithPage(big));
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_BESIDE); }));
    CTagvaneView* preview = Child()->PreviewView();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->Notice().contains("F5")) << preview->Notice().toStdString();

    // A pause after typing writes nothing; F5 does.
    QTest::keyClick(Source(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(Source(), "<h1>top</h1>");
    const QByteArray before = ReadAll(preview->PreviewFile()).left(20);
    QSignalSpy stopped(Child()->Live(), &LivePreview::tooLargeChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!Child()->Live()->Pending(), 5000);
    EXPECT_EQ(ReadAll(preview->PreviewFile()).left(20), before);
    ASSERT_TRUE(LoadsPreview([&] { QTest::keyClick(Source(), Qt::Key_F5); }));
    EXPECT_TRUE(ReadAll(preview->PreviewFile()).startsWith("<h1>top</h1>"));

    // Small again, it follows again and the notice goes; alone, the preview has none.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_EDIT_SELECT_ALL));
    QTest::keyClicks(Source(), "<p>small</p>");
    ASSERT_TRUE(stopped.wait(5000));
    EXPECT_TRUE(preview->Notice().isEmpty());
}

}  // namespace
