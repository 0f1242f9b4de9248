#include "app/tagvane_doc.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/tagvane_app.h"
#include "editor/text_file.h"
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
    if (!ReadTextFile(LocalName(path), bytes, error)) {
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
    if (!WriteTextFileAtomically(LocalName(path), GetSourceText(), error)) {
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
