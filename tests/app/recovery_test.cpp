#include <csignal>

#include "app_test_support.h"
#include "editor/recovery_store.h"
#include "res/command_ids.h"

namespace {

using apptest::AnswerMessageBox;
using apptest::AppTest;
using apptest::PreviewFilesIn;
using apptest::ReadAll;
using apptest::WriteFile;

class RecoveryTest : public AppTest {
protected:
    std::vector<RecoveryStore::Entry> Kept() const {
        return RecoveryStore(QFile::encodeName(CTagvaneApp::RecoveryFolder()).toStdString())
            .Entries();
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

TEST_F(RecoveryTest, KeptTextsWaitWhenPutOffAndGoWhenDiscarded) {
    ASSERT_TRUE(Start());
    QTest::keyClicks(Source(), "draft");
    app->KeepUnsavedForRecovery();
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
