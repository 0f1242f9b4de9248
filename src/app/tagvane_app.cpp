#include "app/tagvane_app.h"

#include <QApplication>
#include <QFileInfo>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/tagvane_doc.h"
#include "platform/qt/qsettings_profile.h"
#include "platform/qt/qt_system_colors.h"

namespace {
CTagvaneApp* theApp = nullptr;
constexpr char kCompany[] = "Marrowick";
}  // namespace

CTagvaneApp* TheApp() { return theApp; }

CTagvaneApp::CTagvaneApp() { theApp = this; }

CTagvaneApp::~CTagvaneApp() {
    mainFrame.reset();
    documents.clear();
    if (theApp == this) theApp = nullptr;
}

bool CTagvaneApp::InitInstance(const QStringList& args) {
    QCoreApplication::setOrganizationName(QString::fromLatin1(kCompany));
    QCoreApplication::setApplicationName(QStringLiteral("Tagvane"));
    InstallQtSystemColors();

    // The settings home, then the first-run defaults and the load, in this order.
    profile = std::make_unique<QSettingsProfile>();
    settings.SetProfile(profile.get());
    settings.OpenRegistryKey(kCompany);
    settings.LoadOrCreateDefaults();

    mainFrame = std::make_unique<CMainFrame>();

    // The first argument that is not a switch names the file to open.
    QString file;
    for (const QString& arg : args) {
        if (!arg.startsWith(QLatin1Char('-'))) {
            file = arg;
            break;
        }
    }
    bool opened = file.isEmpty() ? OnFileNew() != nullptr : OpenDocumentFile(file) != nullptr;
    if (!opened) {
        mainFrame.reset();
        return false;
    }
    mainFrame->show();
    return true;
}

int CTagvaneApp::ExitInstance() {
    settings.Save();
    if (profile) profile->Flush();
    return 0;
}

CTagvaneDoc* CTagvaneApp::OnFileNew() {
    auto doc = std::make_unique<CTagvaneDoc>();
    doc->OnNewDocument(QStringLiteral("Tagvn%1").arg(++untitledCount));
    CTagvaneDoc* raw = doc.get();
    documents.push_back(std::move(doc));
    mainFrame->AddChildFrame(raw);
    return raw;
}

CTagvaneDoc* CTagvaneApp::OpenDocumentFile(const QString& path) {
    auto doc = std::make_unique<CTagvaneDoc>();
    if (!doc->OnOpenDocument(path, mainFrame.get())) return nullptr;
    CTagvaneDoc* raw = doc.get();
    documents.push_back(std::move(doc));
    mainFrame->AddChildFrame(raw);
    return raw;
}
