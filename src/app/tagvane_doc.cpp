#include "app/tagvane_doc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <memory>
#include <utility>

#include "app/local_path.h"
#include "app/recent_file_list.h"
#include "editor/document_read.h"
#include "editor/document_save.h"
#include "editor/text_file.h"
#include "res/command_ids.h"

CTagvaneDoc::CTagvaneDoc(DocumentContext context) : context(std::move(context)) {
    buffer.InitEmpty();  // a new document: LF breaks, UTF-8
    buffer.SetModifiedChangedHook([this] { Q_EMIT modifiedChanged(IsModified()); });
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

bool CTagvaneDoc::OnOpenDocument(const QString& path) {
    std::string bytes;
    std::string error;
    // A slow read (a large file, a slow disk) shows its progress after half a second and
    // can be cancelled. A read done within a tenth of a second makes no dialog and lets no
    // events through: the window being made would only be painted empty in between.
    constexpr qint64 kQuietMs = 100;
    constexpr qint64 kEventsMs = 30;
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer reading;
    qint64 shown = 0;
    reading.start();
    // The lines are found while the file is read.
    CTextBuffer::LoadAhead ahead(buffer);
    ReadOptions options = ReadFollowedBy(ahead);
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        if (!progress) {
            if (reading.elapsed() < kQuietMs) return true;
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
        shown = reading.elapsed();
        progress->setValue(total ? int(done * 1000 / total) : 0);
        QCoreApplication::processEvents();
        return !progress->wasCanceled();
    };
    const ReadStatus status = ReadDocumentBytes(LocalPath(path), bytes, error, options);
    progress.reset();
    if (status == ReadStatus::Cancelled) return false;
    if (status != ReadStatus::Read) {
        TellFileError(QStringLiteral("open"), path, error);
        return false;
    }
    // The read refuses a file with a NUL.
    buffer.TakeWholeText(nullptr, std::move(bytes), true, &ahead);
    buffer.SetSavePoint();
    hasText = true;
    return true;
}

void CTagvaneDoc::TakeRecoveredText(const std::string& text) {
    buffer.LoadWholeText(nullptr, text);
    buffer.ForgetSavePoint();
    hasText = true;
}

bool CTagvaneDoc::OnSaveDocument(const QString& path) { return SaveTo(path) == SaveResult::Saved; }

CTagvaneDoc::SaveResult CTagvaneDoc::SaveTo(const QString& path) {
    std::string error;
    const SaveStatus status = SaveDocumentText(LocalPath(path), WholeTextOf(buffer), error);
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
    buffer.SetSavePoint();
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
    Q_EMIT titleChanged(title);
}
