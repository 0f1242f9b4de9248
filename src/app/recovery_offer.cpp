// The offer, at start, of the texts an earlier run kept when it ended unasked.
#include "app/recovery_offer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <utility>
#include <vector>

#include "app/document/tagvane_doc.h"
#include "app/local_path.h"
#include "files/document_read.h"
#include "files/file_identity.h"
#include "files/recovery_journal.h"
#include "files/recovery_store.h"

namespace {

QString ShownName(const journal_format::Header& header) {
    return QDir::toNativeSeparators(
        FromLocalPath(header.path.empty() ? header.title : header.path));
}

}  // namespace

QString RecoveryOffer::Folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tagvane/recovery");
}

RecoveryOffer::RecoveryOffer(QWidget* window, OpenText openText, OpenFile openFile)
    : window(window), openText(std::move(openText)), openFile(std::move(openFile)) {}

void RecoveryOffer::Offer() {
    std::vector<OrphanJournal> journals = FindOrphanJournals(JournalFolder());
    // Texts kept whole by earlier versions of the program.
    RecoveryStore store(LocalPath(Folder()));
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
        QMessageBox::Yes | QMessageBox::Discard | QMessageBox::Cancel, window);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Open"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Later"));
    box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    window->activateWindow();                   // the question came before the window had the focus
    if (answer == QMessageBox::Cancel) return;  // asked again at the next start

    for (const auto& journal : journals) {
        if (answer == QMessageBox::Yes && !OpenJournal(journal)) continue;  // kept for another try
        RemoveJournal(journal);
    }
    for (const auto& entry : entries) {
        if (answer == QMessageBox::Yes) {
            std::string text;
            if (!store.ReadText(entry, text) ||
                !openText(text, FromLocalPath(entry.path), FileIdentity{}))
                continue;
        }
        store.Remove(entry);
    }
    window->activateWindow();  // after any message about what was opened
}

bool RecoveryOffer::OpenJournal(const OrphanJournal& journal) {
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
            window, QStringLiteral("Tagvane"),
            QStringLiteral("The unsaved changes of %1 cannot be put back: the file was changed "
                           "since they were made, and only the changes were kept.")
                .arg(name));
        return true;  // nothing more can be done with it
    }
    if (!RecoveredText(contents, onCopy ? base : bytes, text, error)) {
        QMessageBox::warning(window, QStringLiteral("Tagvane"),
                             QStringLiteral("The unsaved text of %1 cannot be put back: %2.")
                                 .arg(name, QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    // The text is in the document's own journal before the one it came from goes.
    std::string kept;
    if (path.isEmpty() || same) {
        CTagvaneDoc* doc = openText(text, path, now);
        if (path.isEmpty() && !contents.header.title.empty())
            doc->SetTitle(FromLocalPath(contents.header.title));
        return doc->SyncJournal(kept);
    }
    // The file is not the one the text was made from: the text opens as a document of its
    // own, beside the file as it is now, and the file is left as it is.
    QMessageBox::information(
        window, QStringLiteral("Tagvane"),
        present ? QStringLiteral("The file %1 was changed by another program since its unsaved "
                                 "text was kept.\n\nThe kept text opens as a document of its "
                                 "own, beside the file as it is now.")
                      .arg(name)
                : QStringLiteral("The file %1 was deleted or moved since its unsaved text was "
                                 "kept.\n\nThe kept text opens as a document of its own.")
                      .arg(name));
    CTagvaneDoc* doc = openText(text, QString(), FileIdentity{});
    doc->SetTitle(QStringLiteral("%1 (recovered)").arg(QFileInfo(path).fileName()));
    const bool synced = doc->SyncJournal(kept);
    if (present) openFile(path);
    return synced;
}
