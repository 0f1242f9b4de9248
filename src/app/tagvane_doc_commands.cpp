#include <QFileInfo>
#include <QMessageBox>
#include <utility>

#include "app/child_frame.h"
#include "app/file_dialogs.h"
#include "app/tagvane_doc.h"
#include "app/tagvane_view.h"
#include "html/view_html_src.h"
#include "res/strings.h"

// Saving, closing and the document's windows.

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
    // told of first (OnSaveDocument).
    if (pathName.isEmpty() || !info.exists()) return DoSave(QString());
    return DoSave(pathName);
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
    saveAsOffered = false;
    if (!OnSaveDocument(target, DialogParent())) {
        if (!std::exchange(saveAsOffered, false)) return false;
        return DoSave(QString());
    }
    if (replace) SetPathName(target);
    return true;
}

void CTagvaneDoc::OnFileSaveAs() {
    const QString target =
        PromptSaveAsFileName(DialogParent(), pathName.isEmpty() ? title : pathName);
    if (target.isEmpty()) return;
    saveAsOffered = false;
    if (!OnSaveDocument(target, DialogParent())) {
        if (std::exchange(saveAsOffered, false)) OnFileSaveAs();
        return;
    }
    // The new file becomes the document's file: its title, the recent list, the preview's
    // folder and every later Save follow it, so no edit is left only in the old file.
    SetPathName(target);
}

void CTagvaneDoc::OnCloseDocument() {
    // The last window to go takes the document with it: nothing of `this` is used after.
    const std::vector<CChildFrame*> closing = frames;
    for (CChildFrame* frame : closing) frame->CloseWithoutPrompt();
}

void CTagvaneDoc::AddFrame(CChildFrame* frame) {
    frames.push_back(frame);
    UpdateFrameCounts();
}

void CTagvaneDoc::RemoveFrame(CChildFrame* frame) {
    std::erase(frames, frame);
    CChildFrame* stays = frames.empty() ? nullptr : frames.front();
    if (sourceView && sourceView == frame->SourceView())
        sourceView = stays ? stays->SourceView() : nullptr;
    if (previewView && previewView == frame->PreviewView())
        previewView = stays ? stays->PreviewView() : nullptr;
    UpdateFrameCounts();
}

void CTagvaneDoc::UpdateFrameCounts() {
    const int count = static_cast<int>(frames.size());
    for (int i = 0; i < count; ++i) frames[i]->SetWindowNumber(count > 1 ? i + 1 : 0);
}

void CTagvaneDoc::UpdateAllViews() {
    // A copy: a refresh runs no event loop, but the list must not change under the loop.
    const std::vector<CChildFrame*> all = frames;
    for (CChildFrame* frame : all) frame->UpdateViews();
}
