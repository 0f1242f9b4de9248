#include <QStatusBar>
#include <csignal>
#include <filesystem>

#include "support/app_test_support.h"
#include "files/recovery_journal.h"
#include "res/command_ids.h"

namespace {

using apptest::AnswerMessageBox;
using apptest::AppTest;
using apptest::PreviewFilesIn;
using apptest::ReadAll;
using apptest::WriteFile;

class RecoveryTest : public AppTest {
protected:
    std::vector<OrphanJournal> Kept() const { return FindOrphanJournals(JournalFolder()); }
    // The journals as they are on the disk now, as a program killed this moment leaves them.
    QString CopyOfJournals() const {
        const std::string copy = DataFile("journals-at-kill").toStdString();
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        std::error_code missing;  // not made yet
        std::filesystem::copy(JournalFolder(), copy, missing);
        return QString::fromStdString(copy);
    }
    void PutBackJournals(const QString& copy) const {
        std::filesystem::remove_all(JournalFolder());
        std::filesystem::rename(copy.toStdString(), JournalFolder());
    }
    // The text a journal left now would bring back, on a file that holds `file`.
    static std::string TextAfterKill(const QString& folder, const std::string& file) {
        const auto journals = FindOrphanJournals(folder.toStdString());
        std::string text;
        std::string error;
        if (journals.size() != 1 || !RecoveredText(journals[0].contents, file, text, error))
            return {};
        return text;
    }
    // Waits until the signal's byte has come through the event loop and the main window
    // has closed.
    bool ClosesAfter(int signal) {
        QPointer<CMainFrame> frame = Frame();
        ::raise(signal);
        return QTest::qWaitFor([&] { return frame.isNull() || !frame->isVisible(); },
                               apptest::kTimeoutMs);
    }
};

// A logout or a kill from a terminal ends the program as Exit does, but without questions
// nobody could answer: the unsaved text is kept, and no preview file is left behind.
TEST_F(RecoveryTest, ATerminationSignalKeepsTheUnsavedTextAndTheNextStartOffersIt) {
    const QString path = DataFile("page.html");
    ASSERT_TRUE(WriteFile(path, "<p>on disk</p>"));
    ASSERT_TRUE(Start({path}));
    QTest::keyClicks(Source(), "unsaved ");
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    ASSERT_EQ(PreviewFilesIn(DataFile("")).size(), 1);

    const auto asked = AnswerMessageBox(QMessageBox::Cancel);
    ASSERT_TRUE(ClosesAfter(SIGTERM));
    EXPECT_FALSE(*asked);
    qDeleteAll(apptest::ModalWatchers().findChildren<QTimer*>());  // the unused answer
    app->ExitInstance();
    app.reset();
    EXPECT_TRUE(PreviewFilesIn(DataFile("")).isEmpty());
    EXPECT_EQ(ReadAll(path), "<p>on disk</p>");  // nothing was written unasked
    ASSERT_EQ(Kept().size(), 1u);

    // The next start offers the text back; taken, it is the document's again, on its own
    // file and not yet saved.
    QString offer;
    const auto offered = AnswerMessageBox(QMessageBox::Yes, &offer);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(*offered);
    EXPECT_TRUE(offer.contains(path)) << offer.toStdString();
    CTagvaneDoc* doc = app->Documents().back().get();
    EXPECT_EQ(doc->GetSourceText(), "unsaved <p>on disk</p>");
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Kept().empty());
    doc->DoSave(doc->PathName());
    EXPECT_EQ(ReadAll(path), "unsaved <p>on disk</p>");
}

// A kill -9, or the display going away, gives the program no word: what was typed a moment
// before is on the disk all the same, in order, with no flush asked for.
TEST_F(RecoveryTest, TextTypedJustBeforeAKillComesBackOnItsFile) {
    const QString path = DataFile("killed.html");
    const std::string file = "<p>on disk</p>\n";
    ASSERT_TRUE(WriteFile(path, QByteArray::fromStdString(file)));
    ASSERT_TRUE(Start({path}));
    QTest::keyClicks(Source(), "typed ");
    QString copy;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            copy = CopyOfJournals();
            return TextAfterKill(copy, file) == "typed <p>on disk</p>\n";
        },
        apptest::kTimeoutMs));
    // The run goes on and ends as normal (removing its journal); the copy is the killed one's.
    app->CloseAllDocuments();
    app.reset();
    EXPECT_TRUE(Kept().empty());
    PutBackJournals(copy);

    QString offer;
    const auto offered = AnswerMessageBox(QMessageBox::Yes, &offer);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(*offered);
    EXPECT_TRUE(offer.contains(path) && offer.contains("last edited") && offer.contains("Open it"))
        << offer.toStdString();
    CTagvaneDoc* doc = app->Documents().back().get();
    EXPECT_EQ(doc->GetSourceText(), "typed <p>on disk</p>\n");
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadAll(path), QByteArray::fromStdString(file));
    // The recovered text has a journal of its own, and the one it came from is gone.
    EXPECT_TRUE(doc->Journal().Active());
    EXPECT_TRUE(Kept().empty());
}

// The file the edits were made on was changed by another program before the next start:
// the kept text opens beside it, and the file is not touched.
TEST_F(RecoveryTest, AKeptTextWhoseFileChangedOpensBesideTheFile) {
    const QString path = DataFile("changed.html");
    ASSERT_TRUE(WriteFile(path, "<p>mine</p>"));
    ASSERT_TRUE(Start({path}));
    QTest::keyClicks(Source(), "more ");
    std::string error;
    ASSERT_TRUE(Doc()->KeepForRecovery(error)) << error;
    app->CloseAllDocuments();
    app.reset();
    ASSERT_TRUE(WriteFile(path, "<p>theirs</p>"));

    const auto answered = apptest::AnswerMessageBoxes({QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_TRUE(Start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return *answered == 2; }, apptest::kTimeoutMs));
    ASSERT_EQ(app->Documents().size(), 3u);  // the new empty one, the kept text, the file
    EXPECT_EQ(app->Documents()[1]->GetSourceText(), "more <p>mine</p>");
    EXPECT_TRUE(app->Documents()[1]->PathName().isEmpty());
    EXPECT_EQ(app->Documents()[1]->Title(), "changed.html (recovered)");
    EXPECT_EQ(app->Documents()[2]->GetSourceText(), "<p>theirs</p>");
    EXPECT_EQ(ReadAll(path), "<p>theirs</p>");
}

// With nowhere to keep the text, the user hears of it, and a signal asks as Exit does.
TEST_F(RecoveryTest, AJournalThatCannotBeWrittenIsToldAndASignalAsks) {
    // The state folder lies under a plain file: no folder can be made there, even by root.
    ASSERT_TRUE(WriteFile(DataFile("not-a-folder"), "x"));
    qputenv("XDG_STATE_HOME", DataFile("not-a-folder/state").toLocal8Bit());
    ASSERT_TRUE(Start());
    QString told;
    const auto warned = AnswerMessageBox(QMessageBox::Ok, &told);
    QTest::keyClicks(Source(), "draft");
    ASSERT_TRUE(QTest::qWaitFor([&] { return *warned; }, apptest::kTimeoutMs));
    EXPECT_TRUE(told.contains("cannot be kept for recovery")) << told.toStdString();
    EXPECT_TRUE(Frame()->statusBar()->currentMessage().contains("cannot be kept for recovery"));

    QString question;
    const auto asked = AnswerMessageBox(QMessageBox::No, &question);
    ASSERT_TRUE(ClosesAfter(SIGTERM));
    EXPECT_TRUE(*asked);
    EXPECT_TRUE(question.startsWith("Save changes to")) << question.toStdString();
}

// Whatever is on screen when the signal comes, and whatever comes up after, the program ends.
TEST_F(RecoveryTest, ASignalClosesEveryDialogEvenOnesThatComeUpAfterIt) {
    ASSERT_TRUE(Start());
    QTest::keyClicks(Source(), "draft");
    QPointer<CMainFrame> frame = Frame();
    apptest::WhenModal([](QWidget*) { ::raise(SIGTERM); });
    app->OnAppAbout();  // returns once the signal has closed it
    // As an open that fails after the signal would: its message is closed as it shows.
    QMessageBox::critical(frame, "Tagvane", "Cannot open the file");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isNull() || !frame->isVisible(); },
                                apptest::kTimeoutMs));
    app->ExitInstance();
    app.reset();
    EXPECT_EQ(Kept().size(), 1u);
}

TEST_F(RecoveryTest, KeptTextsWaitWhenPutOffAndGoWhenDiscarded) {
    ASSERT_TRUE(Start());
    QTest::keyClicks(Source(), "draft");
    std::string error;
    ASSERT_TRUE(Doc()->KeepForRecovery(error)) << error;
    app->CloseAllDocuments();
    app.reset();

    for (auto [answer, left] :
         {std::pair{QMessageBox::Cancel, 1u}, std::pair{QMessageBox::Discard, 0u}}) {
        SCOPED_TRACE(answer);
        const auto offered = AnswerMessageBox(answer);
        ASSERT_TRUE(Start());
        EXPECT_TRUE(*offered);
        EXPECT_EQ(Kept().size(), left);
        app->CloseAllDocuments();
        app.reset();
    }
}

TEST_F(RecoveryTest, PreviewFilesAreWrittenOnlyOnceThePreviewIsShownAndKilledRunsLeftoversGo) {
    // A leftover of a killed run in the temporary folder, and a user's file of a like name.
    ASSERT_TRUE(WriteFile(TempFolder() + "/TVP1A.htm", "old preview"));
    ASSERT_TRUE(WriteFile(TempFolder() + "/TVP1A.html", "not a preview"));
    const QString path = DataFile("p.html");
    ASSERT_TRUE(WriteFile(path, "<p>x</p>"));
    ASSERT_TRUE(Start({path}));
    EXPECT_FALSE(QFileInfo::exists(TempFolder() + "/TVP1A.htm"));
    EXPECT_TRUE(QFileInfo::exists(TempFolder() + "/TVP1A.html"));
    EXPECT_TRUE(PreviewFilesIn(DataFile("")).isEmpty());
    ASSERT_TRUE(LoadsPreview([&] { Frame()->ExecuteCommand(ID_VIEW_PREVIEW); }));
    EXPECT_EQ(PreviewFilesIn(DataFile("")).size(), 1);
}

}  // namespace
