#include "app/tagvane_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPrinter>

#include "app/desktop_integration.h"
#include "app/document/disk_watch.h"
#include "app/exit_signals.h"
#include "app/icon_cache_style.h"
#include "app/document/interrupted_saves.h"
#include "app/local_path.h"
#include "app/windows/main_frame.h"
#include "app/document/tagvane_doc.h"
#include "editor/ui/text_view_printing.h"
#include "options/ui/dlg_options.h"
#include "platform/qt/qsettings_profile.h"
#include "platform/qt/qt_system_colors.h"
#include "res/command_ids.h"

namespace {
constexpr char kCompany[] = "Marrowick";
}  // namespace

CTagvaneApp::CTagvaneApp() {
    Handle(ID_APP_ABOUT, [this] { OnAppAbout(); });
    Handle(ID_FILE_OPEN, [this] { OnFileOpen(); });
    Handle(ID_FILE_NEW, [this] { OnFileNew(); });
    Handle(ID_OPTIONS, [this] { OnOptions(); });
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

bool CTagvaneApp::InitInstance(const QStringList& args) {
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
    settings.SetRefreshAllViewsHook([this] { RefreshAllViews(); });

    // Preview files that killed runs left behind go before this run makes its own.
    previewNotes = std::make_unique<PreviewLedger>(LocalPath(RuntimeFolder()));
    RemoveStalePreviewFiles(previewNotes->Folder(), {LocalPath(QDir::tempPath())});
    exitSignals = std::make_unique<ExitSignals>([this](int) { CloseForSignal(); });
    diskWatch = std::make_unique<DiskWatch>();

    mainFrame = std::make_unique<CMainFrame>(*this, profile.get());

    // The first argument that is not a switch names the file to open.
    QString file;
    for (const QString& arg : args) {
        if (!arg.startsWith(QLatin1Char('-'))) {
            file = arg;
            break;
        }
    }
    // Saves that a crash stopped midway are finished or undone before any file is read.
    ShowInterruptedSaves(mainFrame.get());
    const bool opened = file.isEmpty() ? OnFileNew() != nullptr : OpenDocumentFile(file) != nullptr;
    if (!opened) {
        // The main window still goes the ordinary way, leaving its placement behind.
        mainFrame.reset();
        documents.clear();
        return false;
    }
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

void CTagvaneApp::RefreshAllViews() {
    for (const auto& doc : documents) doc->UpdateAllViews();
}
