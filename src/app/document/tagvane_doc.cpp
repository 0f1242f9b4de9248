// The document: its text, reading its file with progress shown, saving it, and closing.
#include "app/document/tagvane_doc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "app/file_dialogs.h"
#include "app/local_path.h"
#include "app/recent_file_list.h"
#include "files/content_hash.h"
#include "files/document_read.h"
#include "files/document_save.h"
#include "files/text_file.h"
#include "res/command_ids.h"
#include "res/strings.h"

CTagvaneDoc::CTagvaneDoc(DocumentContext context)
    : context(std::move(context)), journal(buffer, JournalFolder()) {
    buffer.InitEmpty();  // a new document: LF breaks, UTF-8
    buffer.SetModifiedChangedHook([this] {
        // Unmodified again (saved, or undone to what was saved): the file holds the text.
        if (!IsModified()) journal.Discard();
        Q_EMIT modifiedChanged(IsModified());
    });
    connect(&journal, &DocumentJournal::troubleChanged, this, &CTagvaneDoc::journalTroubleChanged);
    Handle(ID_FILE_CLOSE, [this] {
        if (SaveModified()) OnCloseDocument();
    });
    Handle(ID_FILE_SAVE, [this] { DoFileSave(); });
    Handle(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CTagvaneDoc::~CTagvaneDoc() {
    buffer.SetModifiedChangedHook({});
    buffer.ClearAll();
}

bool CTagvaneDoc::OnNewDocument(const QString& newTitle) {
    pathName.clear();
    SetTitle(newTitle);
    buffer.SetSavePoint();
    hasText = true;
    return true;
}

namespace {
bool cancelOpens = false;
int opensInProgress = 0;

// The bytes of the whole lines at the start of `text` worth showing first: up to the last
// line feed within `most` bytes (a line feed always ends a line), or the first whole line
// if it is longer; 0 when no line is whole yet.
std::size_t TopBytes(const std::string& text, std::size_t most) {
    const void* feed = memrchr(text.data(), '\n', std::min(text.size(), most));
    if (!feed) feed = std::memchr(text.data(), '\n', text.size());
    return feed ? std::size_t(static_cast<const char*>(feed) - text.data() + 1) : 0;
}
}  // namespace

void CTagvaneDoc::CancelOpens(bool value) { cancelOpens = value; }
int CTagvaneDoc::OpensInProgress() { return opensInProgress; }

bool CTagvaneDoc::OnOpenDocument(const QString& path, const std::function<void()>& showTop) {
    std::string bytes;
    std::string error;
    FileIdentity identity;
    // The lines are found while the file is read.
    CTextBuffer::LoadAhead ahead(buffer);
    const ReadStatus status = ReadWithProgress(path, bytes, identity, ahead, showTop, error);
    if (status == ReadStatus::Cancelled) return false;
    if (status != ReadStatus::Read) {
        TellFileError(QStringLiteral("open"), path, error);
        return false;
    }
    // The read refuses a file with a NUL.
    buffer.TakeWholeText(nullptr, std::move(bytes), true, &ahead);
    buffer.SetSavePoint();
    SetDiskFile(LocalPath(path), identity);
    hasText = true;
    return true;
}

ReadStatus CTagvaneDoc::ReadWithProgress(const QString& path, std::string& bytes,
                                         FileIdentity& identity, CTextBuffer::LoadAhead& ahead,
                                         const std::function<void()>& showTop, std::string& error) {
    struct InProgress {
        InProgress() { ++opensInProgress; }
        ~InProgress() { --opensInProgress; }
    } inProgress;
    // A slow read (a large file, a slow disk) shows its progress after half a second and
    // can be cancelled. A read done within a tenth of a second makes no dialog and lets no
    // events through: the window being made would only be painted empty in between.
    constexpr qint64 kQuietMs = 100;
    constexpr qint64 kEventsMs = 30;
    // A file this large shows its first lines while the rest is read.
    constexpr std::uint64_t kShowTopFrom = std::uint64_t(4) << 20;
    constexpr std::size_t kTopBytes = 64 * 1024;
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer reading;
    qint64 shown = 0;
    bool topShown = false;
    std::string* arrived = nullptr;
    reading.start();
    // Once the top is shown the window is there but its text is not whole: keys and clicks
    // wait, so that none lands in a text about to be replaced. They reach the whole text
    // after the read, or the progress dialog once it is up (it is modal, as before).
    const auto handleEvents = [&] {
        shown = reading.elapsed();
        const bool userInput = !topShown || (progress && progress->isVisible());
        QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents
                                                  : QEventLoop::ExcludeUserInputEvents);
    };
    ReadOptions options = ReadFollowedBy(ahead);
    options.received = [follow = std::move(options.received), &arrived](std::string& text) {
        follow(text);
        arrived = &text;
    };
    if (showTop) options.firstBlockBytes = kTopBytes;
    options.identity = &identity;
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        if (cancelOpens) return false;
        if (!topShown && showTop && arrived && total >= kShowTopFrom && done < total) {
            // The read has refused every NUL so far.
            if (const std::size_t top = TopBytes(*arrived, kTopBytes)) {
                buffer.TakeWholeText(nullptr, arrived->substr(0, top), true);
                buffer.SetSavePoint();
                topShown = true;
                showTop();
                handleEvents();
            }
        }
        if (!progress) {
            if (reading.elapsed() < kQuietMs) {
                if (topShown && reading.elapsed() - shown >= kEventsMs) handleEvents();
                return true;
            }
            progress = std::make_unique<QProgressDialog>(
                QStringLiteral("Opening %1...").arg(QDir::toNativeSeparators(path)),
                QStringLiteral("Cancel"), 0, 1000, DialogParent());
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(int(500 - kQuietMs));
            progress->setAutoReset(false);
        } else if (reading.elapsed() - shown < kEventsMs) {
            return true;
        }
        // The dialog and the windows behind it get their events some thirty times a second,
        // not after every block: handling them takes time the read would otherwise have.
        progress->setValue(total ? int(done * 1000 / total) : 0);
        handleEvents();
        return !progress->wasCanceled() && !cancelOpens;
    };
    const ReadStatus status = ReadDocumentBytes(LocalPath(path), bytes, error, options);
    progress.reset();
    return status;
}

void CTagvaneDoc::SetDiskFile(const std::string& path, const FileIdentity& identity) {
    disk.Took(identity);
    journal.SetFile(path, identity);
}

void CTagvaneDoc::TakeRecoveredText(const std::string& text, const FileIdentity& file) {
    buffer.LoadWholeText(nullptr, text);
    SetDiskFile(LocalPath(pathName), file);
    buffer.ForgetSavePoint();
    // Modified without an edit: kept at once, as it was before it came back.
    journal.StartNow();
    hasText = true;
}

bool CTagvaneDoc::KeepForRecovery(std::string& error) {
    if (!IsModified()) return true;
    return journal.Keep(error);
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
    if (!IsModified() && disk.HoldsSameBytes(identity)) {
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

bool CTagvaneDoc::OnSaveDocument(const QString& path) { return SaveTo(path) == SaveResult::Saved; }

CTagvaneDoc::SaveResult CTagvaneDoc::SaveTo(const QString& path) {
    // A change another program made that the user has not seen is not written over unasked.
    if (!disk.MayWriteOver(path)) return SaveResult::Failed;
    std::string error;
    // The checksum of what is written, for telling later whether the file still holds it.
    // A save may write the text more than once: the last time is what the file holds.
    ContentHash written;
    const SaveText whole = WholeTextOf(buffer);
    const SaveText text = [&](const std::function<bool(std::string_view)>& write) {
        written.Reset();
        return whole([&](std::string_view piece) {
            written.Add(piece);
            return write(piece);
        });
    };
    const SaveStatus status = SaveDocumentText(LocalPath(path), text, error);
    if (status == SaveStatus::ReadOnly) {
        // Never replaced behind the user's back: they choose another name, or keep the text
        // unsaved.
        const auto answer = QMessageBox::question(
            DialogParent(), QStringLiteral("Tagvane"),
            QStringLiteral("The file %1 is read-only.\nSave it under another name?")
                .arg(QDir::toNativeSeparators(path)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        return answer == QMessageBox::Yes ? SaveResult::AnotherName : SaveResult::Failed;
    }
    if (status != SaveStatus::Saved) {
        TellFileError(QStringLiteral("save"), path, error);
        return SaveResult::Failed;
    }
    FileIdentity identity;
    StatIdentity(LocalPath(path), written.Value(), identity);
    SetDiskFile(LocalPath(path), identity);
    buffer.SetSavePoint();
    // The system reported an error after the new text was in place (as NFS can): the file
    // was looked at and holds it, which is what the user is told.
    if (!error.empty())
        QMessageBox::warning(
            DialogParent(), QStringLiteral("Tagvane"),
            QStringLiteral("The file %1 was saved, but %2.")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(error.c_str())));
    return SaveResult::Saved;
}

void CTagvaneDoc::TellFileError(const QString& what, const QString& path,
                                const std::string& error) {
    QMessageBox::critical(
        DialogParent(), QStringLiteral("Tagvane"),
        QStringLiteral("Cannot %1 the file %2:\n%3.")
            .arg(what, QDir::toNativeSeparators(path), QString::fromLocal8Bit(error.c_str())));
}

void CTagvaneDoc::SetPathName(const QString& path, bool addToRecent) {
    const QFileInfo info(path);
    pathName = info.absoluteFilePath();
    SetTitle(info.fileName());
    if (addToRecent && context.recentFiles) context.recentFiles->Add(LocalPath(pathName));
    Q_EMIT pathChanged(pathName);
}

void CTagvaneDoc::SetTitle(const QString& newTitle) {
    title = newTitle;
    journal.SetTitle(LocalPath(title));
    Q_EMIT titleChanged(title);
}

bool CTagvaneDoc::SaveModified() {
    if (!IsModified()) return true;
    const QString name = pathName.isEmpty() ? title : pathName;
    const auto answer = QMessageBox::question(
        DialogParent(), QStringLiteral("Tagvane"), QStringLiteral("Save changes to %1?").arg(name),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) return false;
    if (answer == QMessageBox::No) return true;
    return DoFileSave();
}

bool CTagvaneDoc::DoFileSave() {
    const QFileInfo info(pathName);
    // A file that is gone gets a new name, as a new document does; a read-only one is
    // told of first (SaveTo). A file named to be made is made where it was named.
    const bool making = fileToMake && !info.exists();
    if (pathName.isEmpty() || (!info.exists() && !making)) return DoSave(QString());
    const bool saved = DoSave(pathName);
    if (saved) fileToMake = false;
    return saved;
}

bool CTagvaneDoc::DoSave(const QString& path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        QString proposed = pathName.isEmpty() ? title : pathName;
        if (!proposed.isEmpty() && QFileInfo(proposed).suffix().isEmpty())
            proposed += QString::fromLatin1(DocTemplateField(DocField::FilterExt));
        target = PromptSaveFileName(DialogParent(), proposed);
        if (target.isEmpty()) return false;
    }
    switch (SaveTo(target)) {
        case SaveResult::Saved:
            break;
        case SaveResult::AnotherName:
            return DoSave(QString());
        case SaveResult::Failed:
            return false;
    }
    if (replace) SetPathName(target);
    return true;
}

void CTagvaneDoc::OnFileSaveAs() {
    const QString target =
        PromptSaveAsFileName(DialogParent(), pathName.isEmpty() ? title : pathName);
    if (target.isEmpty()) return;
    switch (SaveTo(target)) {
        case SaveResult::Saved:
            break;
        case SaveResult::AnotherName:
            OnFileSaveAs();
            return;
        case SaveResult::Failed:
            return;
    }
    // The new file becomes the document's file: its title, the recent list, the preview's
    // folder and every later Save follow it, so no edit is left only in the old file.
    SetPathName(target);
}

void CTagvaneDoc::OnCloseDocument() {
    // The last window to go takes the document with it: nothing of `this` is used after.
    Q_EMIT closeRequested();
}

void CTagvaneDoc::UpdateAllViews() { Q_EMIT viewsUpdateRequested(); }
