#include "app/tagvane_doc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/tagvane_app.h"
#include "editor/document_read.h"
#include "editor/document_save.h"
#include "html/view_html_src.h"
#include "res/command_ids.h"

namespace {
std::string LocalName(const QString& path) { return QFile::encodeName(path).toStdString(); }
}  // namespace

CTagvaneDoc::CTagvaneDoc() {
    buffer.InitEmpty(LE_DOS);
    buffer.SetModifiedChangedHook([this] {
        for (CChildFrame* frame : frames) frame->UpdateTitle();
    });
    Handle(ID_FILE_CLOSE, [this] {
        if (SaveModified()) OnCloseDocument();
    });
    Handle(ID_FILE_SAVE, [this] { DoFileSave(); });
    Handle(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CTagvaneDoc::~CTagvaneDoc() { buffer.ClearAll(); }

bool CTagvaneDoc::OnNewDocument(const QString& newTitle) {
    pathName.clear();
    SetTitle(newTitle);
    buffer.SetSavePoint();
    return true;
}

bool CTagvaneDoc::OnOpenDocument(const QString& path, QWidget* messageParent) {
    std::string bytes;
    std::string error;
    // A slow read (a large file, a slow disk) shows its progress after half a second and
    // can be cancelled.
    QProgressDialog progress(QStringLiteral("Opening %1...").arg(QDir::toNativeSeparators(path)),
                             QStringLiteral("Cancel"), 0, 1000, messageParent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    ReadOptions options;
    options.progress = [&progress](std::uint64_t done, std::uint64_t total) {
        progress.setValue(total ? int(done * 1000 / total) : 0);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    const ReadStatus status = ReadDocumentBytes(LocalName(path), bytes, error, options);
    progress.reset();
    if (status == ReadStatus::Cancelled) return false;
    if (status != ReadStatus::Read) {
        QMessageBox::critical(
            messageParent, QStringLiteral("Tagvane"),
            QStringLiteral("Cannot open the file %1:\n%2.")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    // All text goes in through the source view, so that it follows like any edit.
    if (sourceView)
        sourceView->SetWholeText(bytes);
    else
        buffer.LoadWholeText(nullptr, bytes);
    buffer.SetSavePoint();
    return true;
}

void CTagvaneDoc::TakeRecoveredText(const std::string& text) {
    if (sourceView)
        sourceView->SetWholeText(text);
    else
        buffer.LoadWholeText(nullptr, text);
    buffer.ForgetSavePoint();
}

bool CTagvaneDoc::OnSaveDocument(const QString& path, QWidget* messageParent) {
    std::string error;
    const SaveStatus status = SaveDocumentBytes(LocalName(path), GetSourceText(), error);
    if (status == SaveStatus::ReadOnly) {
        // Never replaced behind the user's back: they choose another name, or keep the text
        // unsaved.
        const auto answer = QMessageBox::question(
            messageParent, QStringLiteral("Tagvane"),
            QStringLiteral("The file %1 is read-only.\nSave it under another name?")
                .arg(QDir::toNativeSeparators(path)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        saveAsOffered = answer == QMessageBox::Yes;
        return false;
    }
    if (status != SaveStatus::Saved) {
        QMessageBox::critical(
            messageParent, QStringLiteral("Tagvane"),
            QStringLiteral("Cannot save the file %1:\n%2.")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(error.c_str())));
        return false;
    }
    buffer.SetSavePoint();
    return true;
}

std::string CTagvaneDoc::GetSourceText() const {
    return sourceView ? sourceView->GetWholeText() : buffer.GetWholeText();
}

void CTagvaneDoc::SetPathName(const QString& path, bool addToRecent) {
    const QFileInfo info(path);
    pathName = info.absoluteFilePath();
    SetTitle(info.fileName());
    if (addToRecent && TheApp()) TheApp()->AddToRecentFileList(pathName);
}

void CTagvaneDoc::SetTitle(const QString& newTitle) {
    title = newTitle;
    for (CChildFrame* frame : frames) frame->UpdateTitle();
}

QWidget* CTagvaneDoc::DialogParent() const { return TheApp() ? TheApp()->MainFrame() : nullptr; }
