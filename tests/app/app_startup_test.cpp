/*
 * Runs the application from start to exit and checks what its user would see. Each test calls
 * Start(), with or without files to open, then reads the frame, its child window and the open
 * documents, and runs commands through ExecuteCommand(). The tests of the settings file also call
 * Exit(). Where a message box is expected, its answer has to be armed before the step that brings
 * it up.
 */
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

#include "app/windows/frame_placement.h"
#include "support/app_test_support.h"
#include "res/command_ids.h"

namespace {

using apptest::AppTest;
using AppStartupTest = AppTest;

// Held through a shared pointer, so that each handler in the chain below adds to the same count
// and the test can still read it afterwards.
struct BoxesSeen {
    int count = 0;
    QString first;
};

// Answers every message box from now on with OK, counting them and keeping the first text.
void AnswerEveryBox(const std::shared_ptr<BoxesSeen>& seen) {
    apptest::WhenModal([seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        // The old count is compared, so only the first box (0, then 1) stores its text.
        if (seen->count++ == 0) seen->first = box->text();
        box->button(QMessageBox::Ok)->click();
        // Watches for the next box; the same pointer goes along, so the count carries on.
        AnswerEveryBox(seen);
    });
}

TEST_F(AppStartupTest, WithoutArgumentsOpensTagvn1OnTheSourceFaceAndWritesFirstRunSettings) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Titles(), QStringList{"Tagvn1"});
    ASSERT_EQ(app->Documents().size(), 1u);
    EXPECT_FALSE(app->Documents()[0]->IsModified());
    EXPECT_EQ(Frame()->windowTitle(), "Tagvane - Tagvn1");
    EXPECT_EQ(Frame()->MenuShown(), 129);
    EXPECT_EQ(Frame()->MessagePane()->text(), "Ready");

    // The source face is shown, its tab selected and checked in the View menu, and the
    // source view has the keys.
    EXPECT_EQ(Child()->CurrentViewId(), ID_VIEW_SOURCE);
    // Tab 0 is the source and tab 1 the preview.
    EXPECT_EQ(Child()->GetTabControl()->currentIndex(), 0);
    EXPECT_EQ(Child()->GetTabControl()->tabText(0), "HTML Source");
    EXPECT_EQ(Child()->GetTabControl()->tabText(1), "Preview");
    EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_SOURCE).checked);
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_PREVIEW).checked);
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_REFRESH).enabled);
    EXPECT_EQ(QApplication::focusWidget(), Source());
    Exit();

    // Opened after Exit(), so that whatever is written on the way out is in the file as well.
    QSettings ini(SettingsFile(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Syntax Coloring/Initialized").toInt(), 1);
    // Only the start of the list is pinned; tags further on may change without breaking this.
    EXPECT_TRUE(ini.value("Syntax Coloring/Tags").toString().startsWith("A,ABBR,ADDRESS,"));
}

TEST_F(AppStartupTest, EveryFileNamedOpensAndAMissingOneIsANewDocumentThatSaveMakes) {
    const QString some = DataFile("some.html");
    const QString other = DataFile("-dash.html");
    ASSERT_TRUE(apptest::WriteFile(some, "<html>\r\n</html>\r\n"));
    ASSERT_TRUE(apptest::WriteFile(other, "<p>other</p>"));
    const QString missing = DataFile("new.html");
    ASSERT_TRUE(Start({some, other, missing}));
    EXPECT_EQ(Titles(), (QStringList{"some.html", "-dash.html", "new.html"}));
    ASSERT_EQ(app->Documents().size(), 3u);
    // Two line breaks make three lines: the empty text after the last "\r\n" counts as one.
    EXPECT_EQ(app->Documents()[0]->Buffer().LineCount(), 3);
    EXPECT_FALSE(app->Documents()[0]->IsModified());
    EXPECT_EQ(app->Documents()[1]->GetSourceText(), "<p>other</p>");

    // The missing file: an empty document of that name, nothing told of its absence,
    // and Save (no dialog) makes the file.
    CTagvaneDoc* made = app->Documents()[2].get();
    EXPECT_EQ(made->PathName(), missing);
    EXPECT_EQ(made->GetSourceText(), "");
    EXPECT_FALSE(QFileInfo::exists(missing));
    made->CheckFileOnDisk();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::keyClicks(Source(), "<p>new</p>");
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(apptest::ReadAll(missing), "<p>new</p>");
    EXPECT_FALSE(made->IsModified());
}

TEST_F(AppStartupTest, AFileThatCannotBeReadSaysWhyAndTheProgramRunsOn) {
    QString shown;
    // Armed before Start(), since the files are opened, and the failure told, during that call.
    const auto answered = apptest::AnswerMessageBox(QMessageBox::Ok, &shown);
    const QString folder = DataFile("a-folder.html");
    // A folder with a file's name exists but cannot be read as a file, whatever rights the tests
    // run with.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(Start({folder}));
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(shown.contains("a-folder.html")) << shown.toStdString();
    ASSERT_NE(app->MainFrame(), nullptr);
    EXPECT_TRUE(app->MainFrame()->isVisible());
    // The failed open does not fall back to an untitled document as a start without arguments
    // does.
    EXPECT_TRUE(app->Documents().empty());
}

TEST_F(AppStartupTest, SettingsThatCannotBeWrittenAtExitAreReportedOnceWithTheReason) {
    ASSERT_TRUE(Start());
    // A folder where the settings file was: the exit must not replace it, and says so.
    ASSERT_TRUE(QFile::remove(SettingsFile()));
    // mkdir() fails while a file of that name exists, hence the removal first.
    ASSERT_TRUE(QDir().mkdir(SettingsFile()));
    const auto seen = std::make_shared<BoxesSeen>();
    // Answers all boxes rather than one, so that a second report would show up as a count of 2
    // instead of leaving the exit waiting.
    AnswerEveryBox(seen);
    Exit();
    EXPECT_EQ(seen->count, 1);
    EXPECT_TRUE(seen->first.contains(SettingsFile() + " is a folder")) << seen->first.toStdString();
    EXPECT_TRUE(QFileInfo(SettingsFile()).isDir());
}

TEST_F(AppStartupTest, MenusFollowWhetherADocumentIsOpenAndDisabledItemsStayDisabled) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->MenuShown(), 129);
    // Fatal on a mismatch, because the File menu is taken by index below.
    ASSERT_EQ(Frame()->CurrentMenus().size(), 5u);
    EXPECT_FALSE(Frame()->QueryCommand(ID_NEXT_PANE).enabled);
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_CLOSE, ID_WINDOW_NEW,
                   ID_FILE_PRINT, ID_FILE_PRINT_SETUP, ID_FILE_PAGE_SETUP})
        EXPECT_TRUE(Frame()->QueryCommand(id).enabled) << id;

    // Opening the File menu runs the update handlers on its items.
    QMenu* file = Frame()->CurrentMenus()[0];
    // Emitting the signal runs the handlers without putting up a popup that would then have to be
    // closed.
    Q_EMIT file->aboutToShow();
    for (QAction* action : file->actions()) {
        if (action->data().toInt() == ID_FILE_PRINT) {
            EXPECT_TRUE(action->isEnabled());
        }
        if (action->data().toInt() == ID_FILE_SAVE) {
            EXPECT_TRUE(action->isEnabled());
            // The key shows through the menu's own shortcut display, not in the name, and
            // acts only while the menu is open: the key tables carry keys out.
            EXPECT_EQ(action->text(), "&Save");
            EXPECT_EQ(action->shortcut().toString(), "Ctrl+S");
            EXPECT_EQ(action->shortcutContext(), Qt::WidgetShortcut);
        }
        // An empty recent-file list shows its grayed placeholder.
        if (action->data().toInt() == ID_FILE_MRU_FILE1) {
            EXPECT_TRUE(action->isVisible());
            EXPECT_FALSE(action->isEnabled());
        }
    }
    // A highlighted item's prompt shows in the status bar until the menu closes.
    for (QAction* action : file->actions())
        if (action->data().toInt() == ID_FILE_OPEN) action->hover();
    EXPECT_EQ(Frame()->MessagePane()->text(), "Open an existing document");
    Q_EMIT file->aboutToHide();
    EXPECT_EQ(Frame()->MessagePane()->text(), "Ready");

    // The buttons are brought up to date in OnIdle(); calling it here saves waiting for the event
    // loop.
    Frame()->OnIdle();
    for (QAction* action : Frame()->ToolBar()->actions()) {
        const int id = action->data().toInt();
        // Cut is off because nothing is selected, Refresh because the source face is shown.
        if (id == ID_EDIT_CUT || id == ID_VIEW_REFRESH) {
            EXPECT_FALSE(action->isEnabled()) << id;
        }
        if (id == ID_FILE_PRINT) {
            EXPECT_TRUE(action->isEnabled());
        }
        if (id == ID_FILE_SAVE) {
            EXPECT_TRUE(action->isEnabled());
            EXPECT_EQ(action->toolTip(), "Save");
        }
        if (id == ID_VIEW_REFRESH) {
            EXPECT_EQ(action->toolTip(), "Refresh Preview Window (F5)");
        }
    }

    // Tagvn1 is unmodified, so closing it asks nothing. With the last document gone the frame goes
    // from menu 129 back to 128 and its title loses the document name.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_CLOSE));
    EXPECT_TRUE(app->Documents().empty());
    EXPECT_EQ(Frame()->MenuShown(), 128);
    EXPECT_EQ(Frame()->windowTitle(), "Tagvane");
    EXPECT_FALSE(Frame()->QueryCommand(ID_FILE_SAVE).enabled);
    EXPECT_FALSE(Frame()->ExecuteCommand(ID_WINDOW_NEW));
    // Run again so that the buttons take in the close.
    Frame()->OnIdle();
    for (QAction* action : Frame()->ToolBar()->actions())
        if (action->data().toInt() == ID_FILE_SAVE) {
            EXPECT_FALSE(action->isEnabled());
        }

    // New documents count on from the last number given.
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_NEW));
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_FILE_NEW));
    // Tagvn1 is closed by now, yet its number is not given out again.
    EXPECT_EQ(Titles(), QStringList({"Tagvn2", "Tagvn3"}));
    EXPECT_EQ(Frame()->MenuShown(), 129);
}

TEST_F(AppStartupTest, ToolbarAndStatusBarToggleWithCheckMarks) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->QueryCommand(ID_VIEW_TOOLBAR).checked);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_TOOLBAR));
    // isHidden() tells whether the bar itself was hidden, whereas isVisible() would also depend on
    // the frame being on screen.
    EXPECT_TRUE(Frame()->ToolBar()->isHidden());
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_TOOLBAR).checked);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(Frame()->statusBar()->isHidden());
    EXPECT_FALSE(Frame()->QueryCommand(ID_VIEW_STATUS_BAR).checked);
    ASSERT_TRUE(Frame()->ExecuteCommand(ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(Frame()->statusBar()->isHidden());
}

}  // namespace
