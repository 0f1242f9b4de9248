#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <utility>

#include "app/about_box.h"
#include "app/windows/child_frame.h"
#include "app/document/disk_watch.h"
#include "app/file_dialogs.h"
#include "app/document/interrupted_saves.h"
#include "app/local_path.h"
#include "app/windows/main_frame.h"
#include "app/tagvane_app.h"
#include "app/document/tagvane_doc.h"
#include "res/command_ids.h"
#include "res/strings.h"

// Making, finding and closing documents.

namespace {
// The one name of a file, however it was reached (relative, through links, "..").
QString CanonicalPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
}  // namespace

CTagvaneDoc* CTagvaneApp::AddDocument() {
    DocumentContext context;
    context.recentFiles = &recentFiles;
    context.dialogParent = mainFrame.get();
    documents.push_back(std::make_unique<CTagvaneDoc>(std::move(context)));
    WatchJournal(documents.back().get());
    if (diskWatch) diskWatch->Follow(documents.back().get());
    return documents.back().get();
}

CChildFrame* CTagvaneApp::CreateFrame(CTagvaneDoc* doc) {
    auto* frame = new CChildFrame(doc, settings, profile.get(), previewNotes.get());
    QObject::connect(frame, &CChildFrame::closed, frame, [this](CTagvaneDoc* shown) {
        // The document goes with its last window.
        if (mainFrame && CChildFrame::WindowsShowing(mainFrame->MdiArea(), shown).empty())
            RemoveDocument(shown);
    });
    mainFrame->AddChildFrame(frame);
    return frame;
}

CTagvaneDoc* CTagvaneApp::OnFileNew() {
    if (!mainFrame) return nullptr;
    CTagvaneDoc* doc = AddDocument();
    CChildFrame* frame = CreateFrame(doc);
    const QString base = QString::fromLatin1(DocTemplateField(DocField::DocName));
    doc->OnNewDocument(base + QString::number(++untitledCount));
    frame->InitialUpdateFrame();
    frame->ActivateFrame();
    return doc;
}

CTagvaneDoc* CTagvaneApp::OpenDocumentFile(const QString& path) {
    if (!mainFrame || path.isEmpty()) return nullptr;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (CTagvaneDoc* open = FindOpenDocument(absolute)) {
        const auto windows = CChildFrame::WindowsShowing(mainFrame->MdiArea(), open);
        if (!windows.empty()) windows.front()->ActivateFrame();
        return open;
    }
    // A save of this file that was stopped midway is finished or undone before the read.
    ShowInterruptedSaves(mainFrame.get(), &absolute);
    CTagvaneDoc* doc = AddDocument();
    // The window and its views come first, so that the source view follows the read.
    CChildFrame* frame = CreateFrame(doc);
    bool shown = false;
    const auto show = [&] {
        frame->InitialUpdateFrame();
        frame->ActivateFrame();
        shown = true;
    };
    // A large file's first lines are shown, and painted, while the rest is read; the
    // main window too when the file was named on the command line.
    doc->SetTitle(QFileInfo(absolute).fileName());
    const bool opened = doc->OnOpenDocument(absolute, [&] {
        show();
        if (!mainFrame->isVisible()) mainFrame->ShowWithSavedPlacement();
    });
    if (!opened) {
        frame->CloseWithoutPrompt();  // takes the document with it
        return nullptr;
    }
    doc->SetPathName(absolute);
    if (!shown) show();
    return doc;
}

CTagvaneDoc* CTagvaneApp::FindOpenDocument(const QString& path) const {
    const QString wanted = CanonicalPath(path);
    for (const auto& doc : documents)
        if (!doc->PathName().isEmpty() && CanonicalPath(doc->PathName()) == wanted)
            return doc.get();
    return nullptr;
}

void CTagvaneApp::OnFileOpen() {
    const QString path = PromptOpenFileName(mainFrame.get());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CTagvaneApp::OnOpenRecentFile(int id) {
    const int index = id - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= static_cast<int>(recentFiles.Entries().size())) return;
    const QString path = FromLocalPath(recentFiles.Entries()[index]);
    // A file that cannot be opened any more leaves the list.
    if (!OpenDocumentFile(path)) recentFiles.Remove(index);
}

void CTagvaneApp::OnAppAbout() {
    CAboutBox box(mainFrame.get());
    box.exec();
}

CChildFrame* CTagvaneApp::OnWindowNew(CTagvaneDoc* doc) {
    if (!doc || !mainFrame) return nullptr;
    CChildFrame* frame = CreateFrame(doc);
    frame->InitialUpdateFrame();
    frame->ActivateFrame();
    return frame;
}

bool CTagvaneApp::SaveAllModified() {
    std::vector<CTagvaneDoc*> all;
    for (const auto& doc : documents) all.push_back(doc.get());
    for (CTagvaneDoc* doc : all)
        if (!doc->SaveModified()) return false;
    return true;
}

void CTagvaneApp::CloseAllDocuments() {
    std::vector<CTagvaneDoc*> all;
    for (const auto& doc : documents) all.push_back(doc.get());
    for (CTagvaneDoc* doc : all) doc->OnCloseDocument();
    documents.clear();  // any left without a window
}

void CTagvaneApp::RemoveDocument(CTagvaneDoc* doc) {
    std::erase_if(documents, [doc](const auto& owned) { return owned.get() == doc; });
    if (mainFrame) mainFrame->UpdateMenuBar();
}
