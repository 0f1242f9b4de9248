#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/windows/child_frame.h"
#include "app/exit_signals.h"
#include "app/local_path.h"
#include "app/windows/main_frame.h"
#include "app/tagvane_app.h"
#include "app/document/tagvane_doc.h"
#include "files/document_read.h"
#include "files/recovery_journal.h"
#include "files/recovery_store.h"
#include "res/strings.h"

// What is kept of unsaved text when the program ends without a word from the user, and the
// offer to take it back at the next start.

namespace {

// While the program is made to end, every dialog that comes up is closed as it shows:
// nobody may be there to answer it.
class DialogCloser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        }
        return false;
    }
};

QString ShownName(const journal_format::Header& header) {
    return QDir::toNativeSeparators(
        FromLocalPath(header.path.empty() ? header.title : header.path));
}

}  // namespace

QString CTagvaneApp::RecoveryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tagvane/recovery");
}

QString CTagvaneApp::RuntimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/tagvane");
}

void CTagvaneApp::WatchJournal(CTagvaneDoc* doc) {
    QObject::connect(
        doc, &CTagvaneDoc::journalTroubleChanged, doc, [this, doc](const QString& why) {
            if (!mainFrame || closingForSignal) return;
            const QString name = QDir::toNativeSeparators(
                doc->PathName().isEmpty() ? doc->Title() : doc->PathName());
            if (why.isEmpty()) {
                mainFrame->statusBar()->showMessage(
                    QStringLiteral("The unsaved text of %1 is kept for recovery again.").arg(name),
                    10000);
                return;
            }
            const QString text =
                QStringLiteral("The unsaved text of %1 cannot be kept for recovery: %2.")
                    .arg(name, why);
            mainFrame->statusBar()->showMessage(text);
            // Said once in a message: the status bar says it again as often as it happens.
            if (journalTroubleTold) return;
            journalTroubleTold = true;
            QMessageBox::warning(mainFrame.get(), QStringLiteral("Tagvane"),
                                 text + QStringLiteral("\n\nIf the program ended now, the changes "
                                                       "made since the last save would be lost. "
                                                       "Save the document to keep them."));
        });
}

void CTagvaneApp::CloseForSignal() {
    if (!closingForSignal) {
        closingForSignal = true;
        CTagvaneDoc::CancelOpens(true);
        // The text of every modified document goes to the disk first: nothing else is copied.
        unkeptForSignal.clear();
        for (const auto& doc : documents) {
            std::string error;
            if (!doc->KeepForRecovery(error)) {
                std::fprintf(stderr, "tagvane: the unsaved text of %s could not be kept: %s\n",
                             LocalPath(doc->Title()).c_str(), error.c_str());
                unkeptForSignal.push_back(doc.get());
            }
        }
        dialogCloser = new DialogCloser(qApp);
        qApp->installEventFilter(dialogCloser);
        if (unkeptForSignal.empty()) {
            // Everything is on the disk: whatever holds the program up, it ends soon.
            exitWatchdog = std::make_unique<ExitWatchdog>(5);
        }
    }
    // An open still reading, or a dialog up, holds the exit up: they are cancelled first, and
    // the rest waits until their own loops have ended.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal || CTagvaneDoc::OpensInProgress() > 0) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
        QTimer::singleShot(20, mainFrame.get(), [this] { CloseForSignal(); });
        return;
    }
    delete dialogCloser;
    dialogCloser = nullptr;
    CTagvaneDoc::CancelOpens(false);
    // What could not be kept is asked about, as a normal close asks; Cancel keeps the program.
    std::vector<QPointer<CTagvaneDoc>> unkept(unkeptForSignal.begin(), unkeptForSignal.end());
    unkeptForSignal.clear();
    for (const QPointer<CTagvaneDoc>& doc : unkept) {
        if (doc && !doc->SaveModified()) {
            closingForSignal = false;
            return;
        }
    }
    if (mainFrame) mainFrame->CloseWithoutPrompts();
    QCoreApplication::quit();
}

void CTagvaneApp::OfferRecovery() {
    if (!mainFrame) return;
    std::vector<OrphanJournal> journals = FindOrphanJournals(JournalFolder());
    // Texts kept whole by earlier versions of the program.
    RecoveryStore store(LocalPath(RecoveryFolder()));
    const auto entries = store.Entries();
    if (journals.empty() && entries.empty()) return;

    QStringList names;
    for (const auto& journal : journals)
        names << QStringLiteral("%1 (last edited %2)")
                     .arg(ShownName(journal.contents.header),
                          QLocale().toString(
                              QDateTime::fromMSecsSinceEpoch(journal.contents.lastEditMs),
                              QLocale::ShortFormat));
    for (const auto& entry : entries)
        names << QDir::toNativeSeparators(
            FromLocalPath(entry.path.empty() ? entry.title : entry.path));
    const bool several = names.size() > 1;
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("Tagvane"),
        (several ? QStringLiteral("Tagvane was closed while documents had unsaved changes. "
                                  "Their text was kept:\n\n%1\n\nOpen them again?")
                 : QStringLiteral("Tagvane was closed while a document had unsaved changes. "
                                  "Its text was kept:\n\n%1\n\nOpen it again?"))
            .arg(names.join(QLatin1Char('\n'))),
        QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel, mainFrame.get());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Open"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Later"));
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    mainFrame->activateWindow();                // the question came before the window had the focus
    if (answer == QMessageBox::Cancel) return;  // asked again at the next start

    for (const auto& journal : journals) {
        if (answer == QMessageBox::Yes && !OpenJournal(journal)) continue;  // kept for another try
        RemoveJournal(journal);
    }
    for (const auto& entry : entries) {
        if (answer == QMessageBox::Yes) {
            std::string text;
            if (!store.ReadText(entry, text) ||
                !OpenRecovered(text, FromLocalPath(entry.path), FileIdentity{}))
                continue;
        }
        store.Remove(entry);
    }
    mainFrame->activateWindow();  // after any message about what was opened
}

bool CTagvaneApp::OpenJournal(const OrphanJournal& journal) {
    const journal_format::Contents& contents = journal.contents;
    const QString path = FromLocalPath(contents.header.path);
    const QString name = ShownName(contents.header);
    // The file as it is now, and whether it is still the one the edits were made on.
    std::string bytes;
    std::string error;
    FileIdentity now;
    bool same = false;
    bool present = false;
    if (!path.isEmpty() && contents.header.file.known) {
        ReadOptions options;
        options.identity = &now;
        present =
            ReadDocumentBytes(contents.header.path, bytes, error, options) == ReadStatus::Read;
        same = present && now.size == contents.header.file.size &&
               now.checksum == contents.header.file.checksum;
    }
    // Edits on a file that has changed since can still be put on their copy of it.
    std::string base;
    bool onCopy = false;
    if (!contents.hasSnapshot && !same && !journal.basePath.empty()) {
        FileIdentity copy;
        ReadOptions options;
        options.identity = &copy;
        onCopy = ReadDocumentBytes(journal.basePath, base, error, options) == ReadStatus::Read &&
                 copy.size == contents.header.file.size &&
                 copy.checksum == contents.header.file.checksum;
    }
    std::string text;
    if (!contents.hasSnapshot && !same && !onCopy) {
        // Edits are never put on other bytes than the ones they were made on.
        QMessageBox::warning(
            mainFrame.get(), QStringLiteral("Tagvane"),
            QStringLiteral("The unsaved changes of %1 cannot be put back: the file was changed "
                           "since they were made, and only the changes were kept.")
                .arg(name));
        return true;  // nothing more can be done with it
    }
    if (!RecoveredText(contents, onCopy ? base : bytes, text, error)) {
        QMessageBox::warning(mainFrame.get(), QStringLiteral("Tagvane"),
                             QStringLiteral("The unsaved text of %1 cannot be put back: %2.")
                                 .arg(name, QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    // The text is in the document's own journal before the one it came from goes.
    std::string kept;
    if (path.isEmpty() || same) {
        CTagvaneDoc* doc = OpenRecovered(text, path, now);
        if (path.isEmpty() && !contents.header.title.empty())
            doc->SetTitle(FromLocalPath(contents.header.title));
        return doc->SyncJournal(kept);
    }
    // The file is not the one the text was made from: the text opens as a document of its
    // own, beside the file as it is now, and the file is left as it is.
    QMessageBox::information(
        mainFrame.get(), QStringLiteral("Tagvane"),
        present ? QStringLiteral("The file %1 was changed by another program since its unsaved "
                                 "text was kept.\n\nThe kept text opens as a document of its "
                                 "own, beside the file as it is now.")
                      .arg(name)
                : QStringLiteral("The file %1 was deleted or moved since its unsaved text was "
                                 "kept.\n\nThe kept text opens as a document of its own.")
                      .arg(name));
    CTagvaneDoc* doc = OpenRecovered(text, QString(), FileIdentity{});
    doc->SetTitle(QStringLiteral("%1 (recovered)").arg(QFileInfo(path).fileName()));
    const bool synced = doc->SyncJournal(kept);
    if (present) OpenDocumentFile(path);
    return synced;
}

CTagvaneDoc* CTagvaneApp::OpenRecovered(const std::string& text, const QString& path,
                                        const FileIdentity& identity) {
    CTagvaneDoc* doc = AddDocument();
    CChildFrame* frame = CreateFrame(doc);
    doc->OnNewDocument(QString::fromLatin1(DocTemplateField(DocField::DocName)) +
                       QString::number(++untitledCount));
    // Back on its own file, so that Save writes where the user meant, but not yet saved.
    if (!path.isEmpty()) doc->SetPathName(path, false);
    doc->TakeRecoveredText(text, identity);
    frame->InitialUpdateFrame();
    frame->ActivateFrame();
    return doc;
}
