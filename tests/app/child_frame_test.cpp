#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>

#include "support/app_test_support.h"
#include "editor/text/text_buffer.h"
#include "res/command_ids.h"

namespace {

using apptest::AppTest;
using apptest::PreviewFilesIn;
using apptest::ReadAll;

class ChildFrameTest : public AppTest {
protected:
    // Opens a page with two lines in a folder of its own.
    bool StartWithPage() {
        page = DataFile("site/page.html");
        return QDir().mkpath(QFileInfo(page).path()) &&
               apptest::WriteFile(page, "<p>one</p>\r\n<p>two</p>") && Start({page});
    }
    std::string Text() const { return Doc()->GetSourceText(); }

    QString page;
};

struct FaceSwitch {
    const char* how;
    std::function<void(ChildFrameTest&, int id)> run;
};

TEST_F(ChildFrameTest, FacesSwitchByTabMenuOrKeyAndTheSourceKeepsCaretAndSelection) {
    ASSERT_TRUE(StartWithPage());
    CTagvaneView* preview = nullptr;
    const std::vector<FaceSwitch> ways = {
        {"tab",
         [](ChildFrameTest& t, int id) {
             t.Child()->GetTabControl()->setCurrentIndex(id == ID_VIEW_SOURCE ? 0 : 1);
         }},
        {"menu", [](ChildFrameTest& t, int id) { ASSERT_TRUE(t.Frame()->ExecuteCommand(id)); }},
        {"Ctrl+Q",
         [](ChildFrameTest& t, int) {
             QTest::keyClick(t.Child()->ActiveView(), Qt::Key_Q, Qt::ControlModifier);
         }},
    };
    int round = 0;
    for (const FaceSwitch& way : ways) {
        SCOPED_TRACE(way.how);
        // An edit, a caret and a selection in the source before the switch.
        const QByteArray typed = "<b>" + QByteArray::number(++round) + "</b>";
        QTest::keyClick(Source(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(Source(), QString::fromLatin1(typed));
        QTest::keyClick(Source(), Qt::Key_Left);
        QTest::keyClick(Source(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(Source(), Qt::Key_Left, Qt::ShiftModifier);
        const CPoint caret = SourceView()->CursorPos();
        const CPoint anchor = SourceView()->AnchorPos();
        ASSERT_TRUE(SourceView()->HasSelection());

        ASSERT_TRUE(LoadsPreview([&] { way.run(*this, ID_VIEW_PREVIEW); }));
        EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_PREVIEW);
        EXPECT_EQ(Child()->GetTabControl()->currentIndex(), 1);
        if (!preview) preview = Child()->PreviewView();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(Child()->PreviewView(), preview);  // hidden and shown, never made anew
        EXPECT_TRUE(preview->isVisible());
        EXPECT_FALSE(Source()->isVisible());
        EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_PREVIEW).checked);
        EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_SOURCE).checked);
        EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_REFRESH).enabled);
        // The preview shows the text as it is at the switch.
        EXPECT_EQ(ReadAll(preview->PreviewFile()).toStdString(), Text());
        EXPECT_TRUE(apptest::PageText(preview->Browser()).endsWith(QString::number(round)));

        way.run(*this, ID_VIEW_SOURCE);
        EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_SOURCE);
        EXPECT_EQ(Child()->GetTabControl()->currentIndex(), 0);
        EXPECT_EQ(SourceView()->CursorPos(), caret);
        EXPECT_EQ(SourceView()->AnchorPos(), anchor);
        EXPECT_TRUE(SourceView()->HasSelection());
        EXPECT_EQ(QApplication::focusWidget(), Source());
    }
}

TEST_F(ChildFrameTest, DisabledCommandsAndKeysWithoutHandlersDoNothing) {
    ASSERT_TRUE(StartWithPage());
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    Frame()->ExecuteCommand(ID_VIEW_SOURCE);
    const QString previewFile = Child()->PreviewView()->PreviewFile();
    const QByteArray previewed = ReadAll(previewFile);

    QTest::keyClick(Source(), Qt::Key_End);
    QTest::keyClicks(Source(), "x");
    const std::string text = Text();
    const CPoint caret = SourceView()->CursorPos();
    QApplication::clipboard()->setText("kept");

    // F5 on the source face: Refresh is disabled, so nothing is written or loaded; not
    // from a menu item or a button either, even one not yet greyed.
    QTest::keyClick(Source(), Qt::Key_F5);
    EXPECT_FALSE(Frame()->ExecuteCommand(ID_VIEW_REFRESH));
    std::vector<QAction*> refreshItems;
    for (QAction* action : Frame()->ToolBar()->actions()) refreshItems.push_back(action);
    for (QMenu* menu : Frame()->CurrentMenus())
        for (QAction* action : menu->actions()) refreshItems.push_back(action);
    std::erase_if(refreshItems, [](QAction* a) { return a->data().toInt() != ID_VIEW_REFRESH; });
    ASSERT_EQ(refreshItems.size(), 2u);
    for (QAction* action : refreshItems) {
        action->setEnabled(true);
        action->trigger();
    }
    EXPECT_EQ(ReadAll(previewFile), previewed);
    // Ctrl+X without a selection: Cut is disabled.
    QTest::keyClick(Source(), Qt::Key_X, Qt::ControlModifier);
    // Keys whose commands nobody handles.
    QTest::keyClick(Source(), Qt::Key_F6);
    QTest::keyClick(Source(), Qt::Key_F6, Qt::ShiftModifier);
    QTest::keyClick(Source(), Qt::Key_F2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Frame()->QueryCommand(ID_FILE_PRINT).enabled);

    EXPECT_EQ(Text(), text);
    EXPECT_EQ(SourceView()->CursorPos(), caret);
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_SOURCE);
    EXPECT_EQ(app->Documents().size(), 1u);

    // With the preview shown the editing keys do not reach the text; F5 reloads the
    // preview with the text as it is now.
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    QTest::keyClicks(Child()->ActiveView(), "zz");
    QTest::keyClick(Child()->ActiveView(), Qt::Key_Delete);
    EXPECT_EQ(Text(), text);
    ASSERT_TRUE(LoadsPreview([&] { QTest::keyClick(Child()->ActiveView(), Qt::Key_F5); }));
    EXPECT_EQ(ReadAll(previewFile).toStdString(), text);

    // Ctrl+P prints the page through the browser, which first asks for a printer.
    QString asked;
    const auto printDialog = apptest::WhenModal([&](QWidget* modal) {
        asked = modal->metaObject()->className();
        modal->close();
    });
    QTest::keyClick(Child()->ActiveView(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(*printDialog);
    EXPECT_TRUE(asked.contains("PrintDialog")) << asked.toStdString();
}

TEST_F(ChildFrameTest, ThePreviewFileLiesBesideTheDocumentAndGoesWithItsWindow) {
    ASSERT_TRUE(StartWithPage());
    const QString folder = QFileInfo(page).path();
    // No preview file until the preview is shown.
    EXPECT_TRUE(PreviewFilesIn(folder).isEmpty());
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    const QStringList files = PreviewFilesIn(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(ReadAll(folder + "/" + files[0]), "<p>one</p>\r\n<p>two</p>");
    EXPECT_EQ(Child()->PreviewView()->PreviewFile(), folder + "/" + files[0]);

    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_CLOSE));
    EXPECT_TRUE(PreviewFilesIn(folder).isEmpty());
    EXPECT_TRUE(app->Documents().empty());
}

TEST_F(ChildFrameTest, NewWindowHasItsOwnViewsAndTheDocumentFollowsTheWindowThatStays) {
    ASSERT_TRUE(StartWithPage());
    const QString folder = QFileInfo(page).path();
    CChildFrame* first = Child();
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_NEW));
    CChildFrame* second = Child();
    ASSERT_NE(first, second);
    EXPECT_EQ(Titles(), QStringList({"page.html:1", "page.html:2"}));
    EXPECT_EQ(Frame()->windowTitle(), "Tagvane - page.html:2");
    EXPECT_EQ(app->Documents().size(), 1u);
    EXPECT_EQ(second->Document(), first->Document());
    EXPECT_NE(second->SourceView(), first->SourceView());
    EXPECT_EQ(second->CurrentViewId(), ID_VIEW_SOURCE);

    // One text: typing in one window shows in the other, and F5 refreshes every preview
    // that is shown, each from a file of its own.
    QTest::keyClicks(second->SourceWidget(), "new ");
    EXPECT_EQ(first->SourceView()->GetWholeText(), Text());
    first->ShowFace(ID_VIEW_PREVIEW);
    second->ShowFace(ID_VIEW_PREVIEW);
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    EXPECT_EQ(PreviewFilesIn(folder).size(), 2);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_REFRESH));
    EXPECT_EQ(ReadAll(first->PreviewView()->PreviewFile()).toStdString(), Text());

    // Closing one of two windows asks nothing, even though the text is modified.
    const auto asked = apptest::WhenModal([](QWidget* w) { w->close(); });
    second->close();
    EXPECT_FALSE(*asked);
    EXPECT_EQ(Titles(), QStringList{"page.html*"});
    EXPECT_EQ(PreviewFilesIn(folder).size(), 1);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->GetSourceText(), "new <p>one</p>\r\n<p>two</p>");
    // The window that stays goes on editing and refreshing the one text.
    first->ShowFace(ID_VIEW_SOURCE);
    QTest::keyClick(first->SourceWidget(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(first->SourceWidget(), "more ");
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    EXPECT_EQ(ReadAll(first->PreviewView()->PreviewFile()).toStdString(),
              "more new <p>one</p>\r\n<p>two</p>");
}

// Close and Exit act on the document as a whole: one question for all its windows, and every
// one of them goes, while the windows of another document stay as they are numbered.
TEST_F(ChildFrameTest, CloseOfADocumentWithSeveralWindowsAsksOnceAndClosesThemAll) {
    ASSERT_TRUE(StartWithPage());
    const QString other = MakeFile("other.html", "o");
    ASSERT_NE(app->OpenDocumentFile(other), nullptr);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_NEW));
    ASSERT_NE(app->OpenDocumentFile(page), nullptr);  // back to a window of the page
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_NEW));
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_NEW));
    QTest::keyClicks(Source(), "x");
    EXPECT_EQ(Titles(), QStringList({"page.html:1*", "other.html:1", "other.html:2", "page.html:2*",
                                     "page.html:3*"}));

    const auto answered = apptest::AnswerMessageBoxes({QMessageBox::No, QMessageBox::No});
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_CLOSE));
    EXPECT_EQ(*answered, 1);
    EXPECT_EQ(Titles(), QStringList({"other.html:1", "other.html:2"}));
    ASSERT_EQ(app->Documents().size(), 1u);
    EXPECT_EQ(Doc()->PathName(), other);
    EXPECT_EQ(ReadAll(page), "<p>one</p>\r\n<p>two</p>");
    EXPECT_TRUE(PreviewFilesIn(QFileInfo(page).path()).isEmpty());

    // Exit asks once for a modified document of two windows.
    QTest::keyClicks(Source(), "y");
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_APP_EXIT));
    EXPECT_EQ(*answered, 2);
    EXPECT_TRUE(app->Documents().empty());
    EXPECT_TRUE(Frame()->MdiArea()->subWindowList().isEmpty());
}

}  // namespace

namespace {

int BrowsersAlive() {
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        if (qobject_cast<QWebEngineView*>(widget)) ++count;
    return count;
}

TEST_F(ChildFrameTest, AWindowWhosePreviewWasNeverShownHasNoBrowserAndItsCommandsAreSound) {
    ASSERT_TRUE(StartWithPage());
    const QString folder = QFileInfo(page).path();
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_NEW));
    CChildFrame* second = Child();
    // Neither window made a browser: the engine waits for a preview to be shown.
    EXPECT_EQ(second->PreviewView(), nullptr);
    EXPECT_EQ(BrowsersAlive(), 0);

    // What reaches a preview when one exists finds none, and writes nothing.
    QTest::keyClicks(second->SourceWidget(), "x");
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_REFRESH).enabled);
    EXPECT_FALSE(Frame()->ExecuteCommand(ID_VIEW_REFRESH));
    Doc()->UpdateAllViews();
    EXPECT_TRUE(Frame()->QueryCommand(ID_FILE_PRINT).enabled);  // the source prints
    Frame()->OnIdle();
    const QString saved = DataFile("site/renamed.html");
    ASSERT_TRUE(Doc()->DoSave(saved));
    EXPECT_TRUE(PreviewFilesIn(folder).isEmpty());
    EXPECT_EQ(second->PreviewView(), nullptr);
    EXPECT_EQ(BrowsersAlive(), 0);

    // The first showing makes it, with the text as it is now; the other window's is still
    // not made.
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_TOGGLE); }));
    ASSERT_NE(second->PreviewView(), nullptr);
    EXPECT_EQ(ReadAll(second->PreviewView()->PreviewFile()).toStdString(), Text());
    EXPECT_EQ(BrowsersAlive(), 1);
    EXPECT_EQ(PreviewFilesIn(folder).size(), 1);

    // A window closed without its preview ever made leaves nothing behind.
    second->close();
    QApplication::processEvents();
    ASSERT_NE(Child(), nullptr);
    EXPECT_EQ(Child()->PreviewView(), nullptr);
    EXPECT_TRUE(PreviewFilesIn(folder).isEmpty());
    EXPECT_TRUE(Frame()->ExecuteCommand(ID_FILE_CLOSE));
    EXPECT_TRUE(app->Documents().empty());
}

}  // namespace
