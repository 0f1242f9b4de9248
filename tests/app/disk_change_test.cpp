// Another program changes a document's file: an unmodified document follows it, a modified
// one asks once, a file gone is told of, and Save never writes over an unseen change.
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <cstdio>

#include "app/document/disk_watch.h"
#include "support/app_test_support.h"
#include "res/command_ids.h"

namespace {

using apptest::AppTest;
using apptest::ReadAll;
using apptest::WhenModal;
using apptest::WriteFile;

// Clicks the button of the next message box whose text is `label`, keeping the box's text.
std::shared_ptr<bool> Click(const QString& label, QString* text = nullptr) {
    return WhenModal([label, text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        if (text) *text = box->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == label) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << label.toStdString();
        box->reject();
    });
}

class DiskChangeTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        path = DataFile("page.html");
        ASSERT_TRUE(WriteFile(path, kMine));
        ASSERT_TRUE(Start({path}));
    }
    // Waits until the document's text is `text`.
    bool Becomes(const std::string& text) {
        return QTest::qWaitFor([&] { return Doc()->GetSourceText() == text; }, apptest::kTimeoutMs);
    }
    // Lets the watcher see what there is to see: its quiet time and more.
    static void Settle() { QTest::qWait(3 * DiskWatch::kSettleMs); }
    static bool Replace(const QString& path, const QByteArray& bytes) {
        const QString temp = path + ".new";
        return WriteFile(temp, bytes) &&
               std::rename(temp.toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0;
    }

    static constexpr const char* kMine = "<p>one</p>\n<p>two</p>\n<p>three</p>\n";
    QString path;
};

TEST_F(DiskChangeTest, AnUnmodifiedDocumentFollowsTheFileAndUndoBringsBackWhatWasShown) {
    SourceView()->PlaceCursor(CPoint(4, 2));
    SourceView()->ToggleBookmark(3);
    SourceView()->PlaceCursor(CPoint(4, 2));
    ASSERT_TRUE(WriteFile(path, QByteArray(kMine) + "<p>added</p>\n"));
    ASSERT_TRUE(Becomes(std::string(kMine) + "<p>added</p>\n"));
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(SourceView()->CursorPos(), CPoint(4, 2));
    EXPECT_EQ(Doc()->Buffer().FindLineWithBit(LN_BOOKMARK(3)), 2);

    // Replaced by a rename: still followed, and again after that.
    ASSERT_TRUE(Replace(path, "<p>renamed</p>\n"));
    ASSERT_TRUE(Becomes("<p>renamed</p>\n"));
    ASSERT_TRUE(WriteFile(path, "<p>after</p>\n"));
    ASSERT_TRUE(Becomes("<p>after</p>\n"));

    Frame()->ExecuteCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Doc()->GetSourceText(), "<p>renamed</p>\n");
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(DiskChangeTest, TheSameBytesWrittenAgainChangeNothingAndABurstIsOneReload) {
    QSignalSpy reloads(Doc(), &CTagvaneDoc::reloaded);
    // Touched: a new time, the same bytes.
    ASSERT_TRUE(WriteFile(path, kMine));
    Settle();
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_FALSE(Doc()->Buffer().CanUndo());

    // A build writing the file a hundred times over a moment: a reload at most every
    // longest wait while it goes on, and one at its end, not a hundred.
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(WriteFile(path, QByteArray("<p>build ") + QByteArray::number(i) + "</p>\n"));
        QTest::qWait(2);
    }
    const qint64 lasted = burst.elapsed();
    ASSERT_TRUE(Becomes("<p>build 99</p>\n"));
    Settle();
    EXPECT_LE(reloads.count(), 2 + lasted / DiskWatch::kMostWaitMs);
}

TEST_F(DiskChangeTest, AFileDeletedIsToldOfOnceAndTheDocumentIsModified) {
    QString told;
    const auto seen = apptest::AnswerMessageBox(QMessageBox::Ok, &told);
    ASSERT_EQ(::unlink(path.toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *seen; }, apptest::kTimeoutMs));
    EXPECT_TRUE(told.contains("was deleted or moved. Save writes it again.")) << told.toStdString();
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->GetSourceText(), kMine);
}

TEST_F(DiskChangeTest, AModifiedDocumentAsksOnceAndKeepsTheUsersChoice) {
    QTest::keyClicks(Source(), "mine ");
    const std::string typed = "mine " + std::string(kMine);

    // Keep Mine: asked once for a burst; the next Save writes the user's text unasked.
    QString asked;
    const auto kept = Click("Keep Mine", &asked);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(WriteFile(path, QByteArray("<p>theirs ") + QByteArray::number(i) + "</p>\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return *kept; }, apptest::kTimeoutMs));
    EXPECT_TRUE(asked.contains("was changed by another program")) << asked.toStdString();
    Settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Doc()->GetSourceText(), typed);
    EXPECT_TRUE(Doc()->DoFileSave());
    EXPECT_EQ(ReadAll(path), QByteArray::fromStdString(typed));

    // Reload: the file's text, with the user's still in Undo.
    QTest::keyClicks(Source(), "x");
    const auto reloaded = Click("Reload");
    ASSERT_TRUE(WriteFile(path, "<p>theirs</p>\n"));
    ASSERT_TRUE(Becomes("<p>theirs</p>\n"));
    EXPECT_TRUE(*reloaded);
    EXPECT_FALSE(Doc()->IsModified());
    Frame()->ExecuteCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Doc()->GetSourceText(), "mine x" + std::string(kMine));
}

// Without a notice (a folder that sends none, or before the notice came), Save looks first.
TEST_F(DiskChangeTest, SaveAsksBeforeWritingOverAChangeNotSeen) {
    QTest::keyClicks(Source(), "mine ");
    for (auto [answer, file] : {std::pair{QMessageBox::Cancel, QByteArray("<p>theirs</p>\n")},
                                std::pair{QMessageBox::Save, QByteArray("mine ") + kMine}}) {
        SCOPED_TRACE(answer == QMessageBox::Save ? "Save" : "Cancel");
        ASSERT_TRUE(WriteFile(path, "<p>theirs</p>\n"));
        QString asked;
        const auto seen = apptest::AnswerMessageBox(answer, &asked);
        const bool saved = Doc()->DoFileSave();  // before the watcher's notice is handled
        EXPECT_TRUE(*seen);
        EXPECT_TRUE(asked.contains("was changed by another program since it was opened"))
            << asked.toStdString();
        EXPECT_EQ(saved, answer == QMessageBox::Save);
        EXPECT_EQ(ReadAll(path), file);
        if (!saved) {
            EXPECT_TRUE(Doc()->IsModified());
        }
    }
}

}  // namespace
