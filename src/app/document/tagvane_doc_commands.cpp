#include <QFileInfo>
#include <QMessageBox>

#include "app/file_dialogs.h"
#include "app/document/tagvane_doc.h"
#include "res/strings.h"

// Saving and closing.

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
    // told of first (SaveTo).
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
