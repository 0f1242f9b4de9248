// Following the document's file when another program changes it.
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <array>

#include "app/local_path.h"
#include "app/document/tagvane_doc.h"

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

void CTagvaneDoc::CheckFileOnDisk() {
    if (pathName.isEmpty() || !hasText || checkingDisk) return;
    const QScopedValueRollback<bool> guard(checkingDisk, true);
    const std::string local = LocalPath(pathName);
    const QString shown = QDir::toNativeSeparators(pathName);
    FileIdentity now;
    if (!StatIdentity(local, 0, now)) {
        if (toldGone) return;
        toldGone = true;
        // The text is now only here: Save must write it again.
        if (!IsModified()) buffer.ForgetSavePoint();
        QMessageBox::warning(
            DialogParent(), QStringLiteral("Tagvane"),
            QStringLiteral("The file %1 was deleted or moved. Save writes it again.").arg(shown));
        return;
    }
    toldGone = false;
    if (!diskFile.known || SameStat(now, diskFile) || SameStat(now, seenOnDisk)) return;

    if (!IsModified()) {
        // Nothing of the user's to lose: the document follows the file.
        ReloadFromDisk();
        return;
    }
    // A file touched, or written again with the same bytes, changes nothing.
    FileIdentity read;
    if (!ReadIdentity(local, read)) return;  // asked about once it can be read
    if (SameBytes(read, diskFile)) {
        diskFile = read;
        seenOnDisk = read;
        return;
    }
    if (SameStat(read, askedAbout)) return;  // once per change
    askedAbout = read;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tagvane"),
                    QStringLiteral("The file %1 was changed by another program.").arg(shown),
                    QMessageBox::NoButton, DialogParent());
    box.setInformativeText(QStringLiteral(
        "Reload reads it again; your changes stay in Undo. Keep Mine keeps your text, and the "
        "next Save writes over the other program's change."));
    QPushButton* reload = box.addButton(QStringLiteral("&Reload"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(QStringLiteral("&Keep Mine"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == reload) {
        ReloadFromDisk();
        return;
    }
    // Seen: the user chose their text over the file as it is now.
    FileIdentity seen;
    seenOnDisk = StatIdentity(local, read.checksum, seen) ? seen : read;
}

bool CTagvaneDoc::ReloadFromDisk() {
    if (pathName.isEmpty()) return false;
    std::string bytes;
    std::string error;
    FileIdentity identity;
    CTextBuffer::LoadAhead ahead(buffer);
    const ReadStatus status = ReadWithProgress(pathName, bytes, identity, ahead, {}, error);
    if (status == ReadStatus::Cancelled) return false;
    if (status != ReadStatus::Read) {
        TellFileError(QStringLiteral("read again"), pathName, error);
        return false;
    }
    const std::string local = LocalPath(pathName);
    if (!IsModified() && SameBytes(identity, diskFile)) {
        // Touched, or written with the same bytes: nothing to read again.
        ahead.Stop();
        SetDiskFile(local, identity);
        return true;
    }
    // Bookmarks stay on their line numbers where the lines still are.
    std::array<int, 10> marks{};
    for (int n = 0; n < 10; ++n) marks[std::size_t(n)] = buffer.FindLineWithBit(LN_BOOKMARK(n));
    Q_EMIT aboutToReload();
    // The read refuses a file with a NUL.
    buffer.ReloadWholeText(nullptr, std::move(bytes), true, &ahead);
    for (int n = 0; n < 10; ++n) {
        const int line = marks[std::size_t(n)];
        if (line >= 0 && line < buffer.LineCount())
            buffer.ChangeLineFlag(line, LN_BOOKMARK(n), true, true);
    }
    buffer.SetSavePoint();
    SetDiskFile(local, identity);
    Q_EMIT reloaded();
    return true;
}

bool CTagvaneDoc::MayWriteOverFile(const QString& path) {
    if (pathName.isEmpty() || !diskFile.known ||
        QFileInfo(path).absoluteFilePath() != QFileInfo(pathName).absoluteFilePath())
        return true;
    const std::string local = LocalPath(path);
    FileIdentity now;
    if (!StatIdentity(local, 0, now)) return true;  // gone: Save writes it again
    if (SameStat(now, diskFile) || SameStat(now, seenOnDisk)) return true;
    FileIdentity read;
    if (ReadIdentity(local, read) && (SameBytes(read, diskFile) || SameBytes(read, seenOnDisk)))
        return true;
    // This question is the one about the change: the watcher's own waits meanwhile.
    const QScopedValueRollback<bool> guard(checkingDisk, true);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tagvane"),
                    QStringLiteral("The file %1 was changed by another program since it was "
                                   "opened or last saved.")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Save | QMessageBox::Cancel, DialogParent());
    box.setInformativeText(
        QStringLiteral("Save writes your text over the other program's change."));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}
