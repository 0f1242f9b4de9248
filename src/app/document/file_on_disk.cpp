// The document's file as other programs change it: followed, asked about or told of.
#include "app/document/file_on_disk.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>

#include "app/document/tagvane_doc.h"
#include "app/local_path.h"
#include "files/document_read.h"

namespace {
// The file's identity with the checksum of what it holds now; false when it cannot be read.
bool ReadIdentity(const std::string& path, FileIdentity& identity) {
    std::string bytes;
    std::string error;
    ReadOptions options;
    options.identity = &identity;
    return ReadDocumentBytes(path, bytes, error, options) == ReadStatus::Read;
}

bool SameBytes(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.size == b.size && a.checksum == b.checksum;
}
}  // namespace

void FileOnDisk::Took(const FileIdentity& identity) {
    file = identity;
    seenOnDisk = identity;
    toldGone = false;
}

bool FileOnDisk::HoldsSameBytes(const FileIdentity& read) const { return SameBytes(read, file); }

void FileOnDisk::Check() {
    if (doc.PathName().isEmpty() || !doc.HasText() || checking) return;
    const QScopedValueRollback<bool> guard(checking, true);
    const std::string local = LocalPath(doc.PathName());
    const QString shown = QDir::toNativeSeparators(doc.PathName());
    FileIdentity now;
    if (!StatIdentity(local, 0, now)) {
        if (toldGone) return;
        toldGone = true;
        // The text is now only here: Save must write it again.
        if (!doc.IsModified()) doc.Buffer().ForgetSavePoint();
        QMessageBox::warning(
            doc.DialogParent(), QStringLiteral("Tagvane"),
            QStringLiteral("The file %1 was deleted or moved. Save writes it again.").arg(shown));
        return;
    }
    toldGone = false;
    if (!file.known || SameStat(now, file) || SameStat(now, seenOnDisk)) return;

    if (!doc.IsModified()) {
        // Nothing of the user's to lose: the document follows the file.
        doc.ReloadFromDisk();
        return;
    }
    // A file touched, or written again with the same bytes, changes nothing.
    FileIdentity read;
    if (!ReadIdentity(local, read)) return;  // asked about once it can be read
    if (SameBytes(read, file)) {
        file = read;
        seenOnDisk = read;
        return;
    }
    if (SameStat(read, askedAbout)) return;  // once per change
    askedAbout = read;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tagvane"),
                    QStringLiteral("The file %1 was changed by another program.").arg(shown),
                    QMessageBox::NoButton, doc.DialogParent());
    box.setInformativeText(QStringLiteral(
        "Reload reads it again; your changes stay in Undo. Keep Mine keeps your text, and the "
        "next Save writes over the other program's change."));
    QPushButton* reload = box.addButton(QStringLiteral("&Reload"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QStringLiteral("&Keep Mine"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == reload) {
        doc.ReloadFromDisk();
        return;
    }
    // Seen: the user chose their text over the file as it is now.
    FileIdentity stat;
    seenOnDisk = StatIdentity(local, read.checksum, stat) ? stat : read;
}

bool FileOnDisk::MayWriteOver(const QString& path) {
    if (doc.PathName().isEmpty() || !file.known ||
        QFileInfo(path).absoluteFilePath() != QFileInfo(doc.PathName()).absoluteFilePath())
        return true;
    const std::string local = LocalPath(path);
    FileIdentity now;
    if (!StatIdentity(local, 0, now)) return true;  // gone: Save writes it again
    if (SameStat(now, file) || SameStat(now, seenOnDisk)) return true;
    FileIdentity read;
    if (ReadIdentity(local, read) && (SameBytes(read, file) || SameBytes(read, seenOnDisk)))
        return true;
    // This question is the one about the change: the watcher's own waits meanwhile.
    const QScopedValueRollback<bool> guard(checking, true);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tagvane"),
                    QStringLiteral("The file %1 was changed by another program since it was "
                                   "opened or last saved.")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Save | QMessageBox::Cancel, doc.DialogParent());
    box.setInformativeText(
        QStringLiteral("Save writes your text over the other program's change."));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}
