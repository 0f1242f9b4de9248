/*
 * Drives the running application through its main frame and checks what shows on screen: titles,
 * the Window menu, tabs, status bar panes and toolbar buttons. A test launches the program with
 * Start, sends keys, commands or close requests, and then reads the state back from Frame, Child
 * or Source. Where the reaction comes through the event loop, the test runs that loop or waits
 * with a timeout before it looks. An answer to a dialog is set up before the step that opens the
 * dialog.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include "support/app_test_support.h"
#include "res/command_ids.h"

namespace {

using apptest::AnswerMessageBox;
using apptest::AppTest;
using apptest::WriteFile;

class WindowTest : public AppTest {
protected:
    // The document entries of the Window menu, as it shows them.
    QStringList WindowMenuEntries() {
        QStringList entries;
        for (QMenu* menu : Frame()->CurrentMenus()) {
            // The menu is never popped up here, so the signal is sent by hand; entries that a
            // handler fills in on opening would otherwise be missing or out of date.
            Q_EMIT menu->aboutToShow();
            bool isWindowMenu = false;
            for (QAction* action : menu->actions())
                isWindowMenu = isWindowMenu || action->data().toInt() == ID_WINDOW_NEW;
            if (!isWindowMenu) continue;
            // Document entries are those with a digit as mnemonic: "&1 page.html" passes, while a
            // text such as "&Cascade" fails because a letter follows the ampersand.
            for (QAction* action : menu->actions())
                if (action->text().startsWith('&') && action->text().size() > 2 &&
                    action->text()[1].isDigit())
                    entries << action->text();
        }
        return entries;
    }
};

TEST_F(WindowTest, AModifiedDocumentShowsAStarInItsTitlesUntilSaved) {
    const QString path = MakeFile("page.html", "<p>x</p>");
    ASSERT_TRUE(Start({path}));
    EXPECT_EQ(Titles(), QStringList{"page.html"});
    QTest::keyClicks(Source(), "y");
    EXPECT_EQ(Titles(), QStringList{"page.html*"});
    EXPECT_EQ(Frame()->windowTitle(), "Tagvane - page.html*");
    EXPECT_EQ(WindowMenuEntries(), QStringList{"&1 page.html*"});
    QTest::keyClick(Source(), Qt::Key_Z, Qt::ControlModifier);  // back to the saved text
    EXPECT_EQ(Titles(), QStringList{"page.html"});
    // This second edit has to lose its star through saving, where the first one lost it through
    // undo.
    QTest::keyClicks(Source(), "z");
    QTest::keyClick(Source(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Titles(), QStringList{"page.html"});
    EXPECT_EQ(Frame()->windowTitle(), "Tagvane - page.html");
}

// Every document window's window menu shows the title bar icons, made once for them all.
TEST_F(WindowTest, DocumentWindowsShareTheTitleBarIconsOfTheirMenus) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_NEW));
    const auto windows = Frame()->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    // Copies of one QIcon share a cacheKey, and icons built separately differ even when they look
    // the same, so equal lists prove sharing.
    const auto iconsOf = [](QMdiSubWindow* window) {
        std::vector<qint64> keys;
        for (QAction* action : window->systemMenu()->actions())
            if (!action->icon().isNull()) keys.push_back(action->icon().cacheKey());
        return keys;
    };
    // Without this lower bound, two menus with no icons at all would also compare equal below.
    EXPECT_GE(iconsOf(windows[0]).size(), 3u);
    EXPECT_EQ(iconsOf(windows[0]), iconsOf(windows[1]));
}

// Qt itself can add a maximised subwindow's title to the main window's, so the exact comparison
// catches a document named twice. The second half opens another document while the first is
// maximised, and the title must move on to it.
TEST_F(WindowTest, AMaximisedDocumentIsNamedOnceInTheMainTitle) {
    ASSERT_TRUE(Start());
    Child()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(Frame()->windowTitle(), "Tagvane - Tagvn1");
    ASSERT_NE(app->OnFileNew(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(Frame()->windowTitle(), "Tagvane - Tagvn2");
}

// Both index.html files also share the parent name site, so one folder is not enough to tell them
// apart and the entry goes one level higher, to a/site and b/site. other.html is unique and keeps
// its bare name, although it lies in a/site too.
TEST_F(WindowTest, FilesOfOneNameInDifferentFoldersAreToldApartInTheWindowMenu) {
    const QString a = MakeFile("a/site/index.html", "a");
    const QString b = MakeFile("b/site/index.html", "b");
    const QString other = MakeFile("a/site/other.html", "o");
    ASSERT_TRUE(Start({a}));
    ASSERT_NE(app->OpenDocumentFile(b), nullptr);
    ASSERT_NE(app->OpenDocumentFile(other), nullptr);
    EXPECT_EQ(WindowMenuEntries(),
              QStringList({"&1 index.html (a/site)", "&2 index.html (b/site)", "&3 other.html"}));
}

TEST_F(WindowTest, CancelInTheSaveQuestionLeavesTheCloseButtonWorking) {
    ASSERT_TRUE(Start());
    QTest::keyClicks(Source(), "text");
    // QPointer turns null when the window is destroyed, so it can be asked after close() whether
    // the window still exists.
    QPointer<CChildFrame> child = Child();
    const auto first = AnswerMessageBox(QMessageBox::Cancel);
    child->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *first; }, apptest::kTimeoutMs));
    QApplication::processEvents();
    ASSERT_FALSE(child.isNull());
    EXPECT_TRUE(child->isVisible());

    const auto second = AnswerMessageBox(QMessageBox::No);
    // Closing again is the point of the test: the cancelled close must leave nothing behind that
    // blocks this one, and No drops the text and lets the window go.
    child->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.isNull(); }, apptest::kTimeoutMs));
    EXPECT_TRUE(*second);
    EXPECT_TRUE(app->Documents().empty());
}

// The desktop's keys beside the program's own: Ctrl+Shift+Z redoes, Ctrl+Shift+S is
// Save As, Ctrl+W and Ctrl+F4 close the document window as its close button does.
TEST_F(WindowTest, TheDesktopsKeysRedoSaveAsAndCloseTheWindow) {
    ASSERT_TRUE(Start());
    // The two letters form one undo step: a single Ctrl+Z empties the text and one Ctrl+Shift+Z
    // brings both back. The redone text leaves the document modified, which is why the close keys
    // below raise the save question.
    QTest::keyClicks(Source(), "ab");
    QTest::keyClick(Source(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Child()->Document()->GetSourceText(), "");
    QTest::keyClick(Source(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Child()->Document()->GetSourceText(), "ab");

    QPointer<CChildFrame> child = Child();
    const auto kept = AnswerMessageBox(QMessageBox::Cancel);
    QTest::keyClick(Source(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *kept; }, apptest::kTimeoutMs));
    QApplication::processEvents();
    ASSERT_FALSE(child.isNull()) << "Cancel keeps the modified document open";
    // The offscreen platform gives the focus back to nobody after a dialog.
    const auto refocus = [&] {
        Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
        Source()->setFocus();
    };
    refocus();

    const auto saveAs = apptest::AnswerFileDialog(QString());
    QTest::keyClick(Source(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saveAs->shown; }, apptest::kTimeoutMs));
    EXPECT_EQ(saveAs->mode, QFileDialog::AcceptSave);
    refocus();

    const auto closed = AnswerMessageBox(QMessageBox::No);
    QTest::keyClick(Source(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.isNull(); }, apptest::kTimeoutMs));
    EXPECT_TRUE(*closed);
    EXPECT_TRUE(app->Documents().empty());
}

// Window > Tabs shows the document windows as tabs with close buttons, and is kept for
// the next start; off at the first run, where Cascade and Tile arrange the windows.
TEST_F(WindowTest, TabsAreAChoiceOfTheWindowMenuKeptForTheNextStart) {
    ASSERT_TRUE(Start());
    ASSERT_NE(app->OnFileNew(), nullptr);
    EXPECT_FALSE(Frame()->ShowsTabs());
    EXPECT_FALSE(Frame()->QueryCommand(ID_WINDOW_TABS).checked);
    EXPECT_TRUE(Frame()->QueryCommand(ID_WINDOW_CASCADE).enabled);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_TABS));
    EXPECT_TRUE(Frame()->ShowsTabs());
    EXPECT_EQ(Frame()->MdiArea()->viewMode(), QMdiArea::TabbedView);
    EXPECT_TRUE(Frame()->MdiArea()->tabsClosable());
    EXPECT_TRUE(Frame()->QueryCommand(ID_WINDOW_TABS).checked);
    EXPECT_FALSE(Frame()->QueryCommand(ID_WINDOW_CASCADE).enabled);
    EXPECT_FALSE(Frame()->QueryCommand(ID_WINDOW_TILE_HORZ).enabled);
    // A dialog over the tabs leaves the shown window the active one (its caret in the
    // status bar, its commands enabled).
    const auto answered = AnswerMessageBox(QMessageBox::Ok);
    // This call runs its own event loop and returns only when the box is closed, so the answer
    // must be set up beforehand, and *answered can be read without waiting.
    QMessageBox::information(Frame(), "Tagvane", "over the tabs");
    EXPECT_TRUE(*answered);
    EXPECT_NE(Frame()->ActiveChildFrame(), nullptr);
    EXPECT_TRUE(Frame()->QueryCommand(ID_WINDOW_NEW).enabled);
    Exit();

    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->ShowsTabs());
    // The command is a toggle, so it now turns the tabs off; the next restart shows that this
    // value is kept as well.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_WINDOW_TABS));
    EXPECT_EQ(Frame()->MdiArea()->viewMode(), QMdiArea::SubWindowView);
    Exit();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Frame()->ShowsTabs());
}

TEST_F(WindowTest, AfterAMaximisedWindowClosesTheNextOneTakesTheKeys) {
    ASSERT_TRUE(Start());
    CChildFrame* first = Child();
    ASSERT_NE(app->OnFileNew(), nullptr);
    Child()->showMaximized();
    Child()->close();
    QApplication::processEvents();
    ASSERT_EQ(Child(), first);
    EXPECT_EQ(QApplication::focusWidget(), first->SourceWidget());
    // The keys go to whatever widget has the focus, not to Source(), so the text arrives in the
    // first document only if the focus really moved there.
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    EXPECT_EQ(first->Document()->GetSourceText(), "typed");
}

TEST_F(WindowTest, ADocumentOpenedWhileMaximisedJoinsTheMaximisedWindows) {
    ASSERT_TRUE(Start());
    // A small stored rectangle, as a window closed while normal leaves it.
    Child()->setGeometry(20, 10, 200, 150);
    Child()->close();
    ASSERT_NE(app->OnFileNew(), nullptr);
    CChildFrame* first = Child();
    first->showMaximized();
    QApplication::processEvents();
    const QString path = MakeFile("page.html", "<p>x</p>");
    ASSERT_NE(app->OpenDocumentFile(path), nullptr);
    QApplication::processEvents();
    CChildFrame* second = Child();
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->isMaximized());
    // A window could report itself maximised and still have its small rectangle; comparing with
    // the viewport's area rules that out.
    EXPECT_EQ(second->geometry(), second->mdiArea()->viewport()->rect());
}

}  // namespace

namespace {

// The status bar's panes right of the message, left of the lock lights.
QStringList CaretPanes(QMainWindow* frame) {
    QStringList texts;
    const auto labels = frame->statusBar()->findChildren<QLabel*>();
    // Panes are recognised by their Panel frame, and hidden ones are skipped. A disabled label is
    // returned in parentheses, so "(OVR)" means that the pane is greyed out.
    for (QLabel* label : labels)
        if (label->isVisibleTo(frame) && label->frameShape() == QFrame::Panel)
            texts << (label->isEnabled() ? label->text() : "(" + label->text() + ")");
    return texts;
}

TEST_F(WindowTest, TheStatusBarShowsTheCaretTheEncodingTheLineBreaksAndOverwrite) {
    // "é" is two bytes and "中" three: the column counts characters.
    const QString path = MakeFile("page.html", "<p>\nCafé 中x\n</p>\n");
    ASSERT_TRUE(Start({path}));
    Source()->setFocus();
    QTest::keyClick(Source(), Qt::Key_Down);
    QTest::keyClick(Source(), Qt::Key_End);
    QTest::keyClick(Source(), Qt::Key_Left);
    QTest::keyClick(Source(), Qt::Key_Insert);
    Frame()->OnIdle();
    EXPECT_EQ(CaretPanes(Frame()).mid(0, 4),
              (QStringList{"Ln 2, Col 7", "UTF-8", "LF", "OVR"}));
    QTest::keyClick(Source(), Qt::Key_Insert);
    Frame()->OnIdle();
    EXPECT_EQ(CaretPanes(Frame()).value(3), "(OVR)");

    // A lone E9 byte is not valid UTF-8, so the file is taken as Windows-1252.
    const QString latin = MakeFile("latin.html", QByteArray("caf\xE9\r\n"));
    ASSERT_NE(app->OpenDocumentFile(latin), nullptr);
    QApplication::processEvents();
    Frame()->OnIdle();
    EXPECT_EQ(CaretPanes(Frame()).mid(0, 3), (QStringList{"Ln 1, Col 1", "Windows-1252", "CRLF"}));
}

}  // namespace

namespace {

QAction* ToolbarAction(CMainFrame* frame, int id) {
    // Returns null when no button carries the id. An action without data reads as 0, so 0 is no
    // usable id here.
    for (QAction* action : frame->ToolBar()->actions())
        if (action->data().toInt() == id) return action;
    return nullptr;
}

TEST_F(WindowTest, TheBarsFollowKeysAndTheClipboardWithoutAClockAndRestAfterwards) {
    const QString path = MakeFile("page.html", "<p>\nline two\n</p>\n");
    ASSERT_TRUE(Start({path}));
    QAction* cut = ToolbarAction(Frame(), ID_EDIT_CUT);
    QAction* paste = ToolbarAction(Frame(), ID_EDIT_PASTE);
    ASSERT_TRUE(cut && paste);
    const auto settles = [&] {
        return QTest::qWaitFor([&] { return !Frame()->IdlePending(); }, apptest::kTimeoutMs);
    };
    // Starting from rest matters: only then does a pending pass right after the key show that the
    // key asked for it.
    ASSERT_TRUE(settles());

    // Keys: the caret's pane and the buttons follow without anyone asking.
    Source()->setFocus();
    QTest::keyClick(Source(), Qt::Key_Down);
    EXPECT_TRUE(Frame()->IdlePending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return CaretPanes(Frame()).value(0) == "Ln 2, Col 1"; },
                                apptest::kTimeoutMs));
    QTest::keyClick(Source(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut->isEnabled(); }, apptest::kTimeoutMs));

    // The clipboard, changed by no key of ours.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(settles());
    EXPECT_FALSE(paste->isEnabled());
    QApplication::clipboard()->setText("from elsewhere");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paste->isEnabled(); }, apptest::kTimeoutMs));

    // Once through, the pass does not come back by itself.
    ASSERT_TRUE(settles());
    // A pass that kept scheduling itself would still be pending after these rounds.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(Frame()->IdlePending());
}

}  // namespace
