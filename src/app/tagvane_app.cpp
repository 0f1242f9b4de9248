// The application: start-up, making and closing documents, its commands and exit.
#include "app/tagvane_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPrinter>
#include <QStandardPaths>
#include <QStatusBar>
#include <utility>

#include "app/about_box.h"
#include "app/desktop_integration.h"
#include "app/document/disk_watch.h"
#include "app/document/interrupted_saves.h"
#include "app/document/tagvane_doc.h"
#include "app/exit_signals.h"
#include "app/file_dialogs.h"
#include "app/icon_cache_style.h"
#include "app/local_path.h"
#include "app/preview_module_loader.h"
#include "app/recovery_offer.h"
#include "app/windows/child_frame.h"
#include "app/windows/main_frame.h"
#include "editor/ui/text_view_printing.h"
#include "files/file_identity.h"
#include "options/ui/dlg_options.h"
#include "platform/qt/qsettings_profile.h"
#include "platform/qt/qt_system_colors.h"
#include "res/command_ids.h"
#include "res/strings.h"

namespace {
constexpr char kCompany[] = "Marrowick";

// The one name of a file, however it was reached (relative, through links, "..").
QString CanonicalPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
}  // namespace

CTagvaneApp::CTagvaneApp() {
    Handle(ID_APP_ABOUT, [this] { OnAppAbout(); });
    Handle(ID_FILE_OPEN, [this] { OnFileOpen(); });
    Handle(ID_FILE_NEW, [this] { OnFileNew(); });
    Handle(ID_OPTIONS, [this] { OnOptions(); });
    Handle(ID_VIEW_LINE_NUMBERS, [this] {
        settings.showLineNumbers = !settings.showLineNumbers;
        settings.SaveNow();
        RefreshAllViews();
    });
    Update(ID_VIEW_LINE_NUMBERS, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(settings.showLineNumbers);
    });
    // The printer and its paper, for every print that follows in this run.
    Handle(ID_FILE_PRINT_SETUP, [this] { RunPrintSetupDialog(SharedPrinter(), mainFrame.get()); });
    Handle(ID_APP_EXIT, [this] {
        if (mainFrame) mainFrame->close();
    });
    HandleRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](int id) { OnOpenRecentFile(id); });
    UpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](CmdUI& ui) {
        ui.Enable(ui.id - ID_FILE_MRU_FILE1 < static_cast<int>(recentFiles.Entries().size()));
    });
}

CTagvaneApp::~CTagvaneApp() {
    exitSignals.reset();
    // The windows go first: their views leave the documents' buffers as they go.
    mainFrame.reset();
    documents.clear();
}

bool CTagvaneApp::InitInstance(const QStringList& files) {
    QCoreApplication::setOrganizationName(QString::fromLatin1(kCompany));
    QCoreApplication::setApplicationName(QStringLiteral("Tagvane"));
    InstallQtSystemColors();
    IconCacheStyle::Install();

    // The settings home, the recent files, the "Edit with" entry, then the first-run
    // defaults and the load, in this order.
    profile = std::make_unique<QSettingsProfile>();
    settings.SetProfile(profile.get());
    settings.OpenRegistryKey(kCompany);
    recentFiles.ReadList(*profile);
    RegisterEditVerb();
    settings.LoadOrCreateDefaults();
    // Before any thread of the browser engine reads the environment.
    ChoosePreviewDrawing(settings.editing.previewOnGraphicsCard);
    // Every view takes up every part again, whichever changed: the preview too.
    settings.AddListener([this](unsigned) { RefreshAllViews(); });

    // Preview files that killed runs left behind go before this run makes its own.
    previewNotes = std::make_unique<PreviewLedger>(LocalPath(RuntimeFolder()));
    RemoveStalePreviewFiles(previewNotes->Folder(), {LocalPath(QDir::tempPath())});
    exitSignals = std::make_unique<ExitSignals>([this](int) { CloseForSignal(); });
    diskWatch = std::make_unique<DiskWatch>();

    mainFrame = std::make_unique<CMainFrame>(*this, profile.get());

    // Saves that a crash stopped midway are finished or undone before any file is read.
    ShowInterruptedSaves(mainFrame.get());
    OpenFiles(files);
    // A large file shows the main window while it is read.
    if (!mainFrame->isVisible()) mainFrame->ShowWithSavedPlacement();
    OfferRecovery();
    return true;
}

int CTagvaneApp::ExitInstance() {
    if (!profile) {
        settings.Save();
        return 0;
    }
    // One locked step, so that another instance writing at the same time loses nothing
    // and its recent files merge with ours.
    profile->Update([this](Profile& current) {
        settings.Save();
        recentFiles.WriteList(current);
    });
    const std::string error = profile->FlushError();
    if (!error.empty()) {
        const auto* file = dynamic_cast<const QSettingsProfile*>(profile.get());
        const QString text = QStringLiteral("Cannot save the settings to %1:\n%2.")
                                 .arg(file ? QDir::toNativeSeparators(file->FileName()) : QString(),
                                      QString::fromStdString(error));
        // Said once: in a box when there is a desktop to show it on.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::warning(nullptr, QStringLiteral("Tagvane"), text);
        else
            qWarning("%s", qUtf8Printable(text));
    }
    return 0;
}

void CTagvaneApp::OnOptions() {
    CDlgOptions sheet(settings, mainFrame.get());
    sheet.exec();
}

void CTagvaneApp::OfferRecovery() {
    if (!mainFrame) return;
    RecoveryOffer offer(
        mainFrame.get(),
        [this](const std::string& text, const QString& path, const FileIdentity& identity) {
            return OpenRecovered(text, path, identity);
        },
        [this](const QString& path) { return OpenDocumentFile(path); });
    offer.Offer();
}

void CTagvaneApp::RefreshAllViews() {
    for (const auto& doc : documents) doc->UpdateAllViews();
}

QString CTagvaneApp::RuntimeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/tagvane");
}

// --- documents: making, finding and closing them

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

void CTagvaneApp::OpenFiles(const QStringList& files) {
    if (files.isEmpty()) OnFileNew();
    for (const QString& file : files) {
        const QFileInfo info(file);
        // A dangling link is a file that exists to the user: its open tells why it fails.
        if (!info.exists() && !info.isSymLink())
            NewDocumentFor(info.absoluteFilePath());
        else
            OpenDocumentFile(file);  // a file that cannot be read says why
    }
}

CTagvaneDoc* CTagvaneApp::NewDocumentFor(const QString& path) {
    if (!mainFrame) return nullptr;
    if (CTagvaneDoc* open = FindOpenDocument(path)) return open;
    CTagvaneDoc* doc = AddDocument();
    CChildFrame* frame = CreateFrame(doc);
    doc->OnNewDocument(QFileInfo(path).fileName());
    doc->NameNewFile(path);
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

CTagvaneDoc* CTagvaneApp::OpenRecovered(const std::string& text, const QString& path,
                                        const FileIdentity& identity) {
    CTagvaneDoc* doc = AddDocument();
    CChildFrame* frame = CreateFrame(doc);
    doc->OnNewDocument(QString::fromLatin1(DocTemplateField(DocField::DocName)) +
                       QString::number(++untitledCount));
    // Back on its own file, so that Save writes where the user meant, but not yet saved.
    if (!path.isEmpty()) doc->SetPathName(path, false);
    doc->TakeRecoveredText(text, identity);
    frame->InitialUpdateFrame();
    frame->ActivateFrame();
    return doc;
}

// --- what is kept when the program is made to end

void CTagvaneApp::WatchJournal(CTagvaneDoc* doc) {
    QObject::connect(
        doc, &CTagvaneDoc::journalTroubleChanged, doc, [this, doc](const QString& why) {
            if (!mainFrame || signalExit.Closing()) return;
            const QString name = QDir::toNativeSeparators(
                doc->PathName().isEmpty() ? doc->Title() : doc->PathName());
            if (why.isEmpty()) {
                mainFrame->statusBar()->showMessage(
                    QStringLiteral("The unsaved text of %1 is kept for recovery again.").arg(name),
                    10000);
                return;
            }
            const QString text =
                QStringLiteral("The unsaved text of %1 cannot be kept for recovery: %2.")
                    .arg(name, why);
            mainFrame->statusBar()->showMessage(text);
            // Said once in a message: the status bar says it again as often as it happens.
            if (journalTroubleTold) return;
            journalTroubleTold = true;
            QMessageBox::warning(mainFrame.get(), QStringLiteral("Tagvane"),
                                 text + QStringLiteral("\n\nIf the program ended now, the changes "
                                                       "made since the last save would be lost. "
                                                       "Save the document to keep them."));
        });
}

void CTagvaneApp::CloseForSignal() { signalExit.Close(); }
