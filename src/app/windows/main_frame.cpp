#include "app/windows/main_frame.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>

#include "app/windows/child_frame.h"
#include "app/windows/frame_placement.h"
#include "app/windows/main_frame_owner.h"
#include "app/document/tagvane_doc.h"
#include "res/command_ids.h"
#include "res/icon_files.h"
#include "res/strings.h"

// The icons are compiled into the library, which must register them itself (at global
// scope: the macro declares a function of that name).
static void LoadIconResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)loaded;
}

CMainFrame::CMainFrame(MainFrameOwner& owner, Profile* profile)
    : owner(owner),
      mdiArea(new QMdiArea),
      placement(new CFramePlacement(this, "Main Frame", profile)) {
    LoadIconResources();
    setWindowTitle(QString::fromLatin1(LoadString(IDR_MAINFRAME)));
    setWindowIcon(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(IconFile(IDR_MAINFRAME))));
    setCentralWidget(mdiArea);
    resize(1000, 720);
    setAcceptDrops(true);
    placement->SetSaveBarState(true);

    noDocumentMenus = BuildMenu(IDR_MAINFRAME);
    documentMenus = BuildMenu(IDR_TAGVNTYPE);
    UpdateMenuBar();
    BuildToolBar();
    BuildStatusBar();
    BuildAccelerators();
    RegisterCommands();

    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        UpdateFrameTitle();
        UpdateMenuBar();
        // The window that comes forward (after another one closed, too) takes the keys.
        if (CChildFrame* frame = ActiveChildFrame()) frame->FocusActiveView();
    });
    idleTimer.setInterval(100);
    connect(&idleTimer, &QTimer::timeout, this, &CMainFrame::OnIdle);
}

CMainFrame::~CMainFrame() {
    if (!placementSaved) placement->SavePlacement();
    idleTimer.stop();
    // The document windows go while this window is still whole, and without telling it:
    // their going retitles the windows that remain.
    for (QMdiSubWindow* window : mdiArea->subWindowList())
        disconnect(window, nullptr, this, nullptr);
    disconnect(mdiArea, nullptr, this, nullptr);
    delete mdiArea;
    mdiArea = nullptr;
}

void CMainFrame::AddChildFrame(CChildFrame* frame) {
    mdiArea->addSubWindow(frame);
    connect(frame, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateFrameTitle);
    frame->NumberDocumentWindows();
    UpdateMenuBar();
}

CChildFrame* CMainFrame::ActiveChildFrame() const {
    auto* frame = qobject_cast<CChildFrame*>(mdiArea->currentSubWindow());
    if (!frame || frame->IsClosing() || !frame->Document()) return nullptr;
    return frame;
}

void CMainFrame::ShowWithSavedPlacement() {
    placement->ShowOwner(placement->LoadPlacement());
    OnIdle();
    idleTimer.start();
}

CommandRoute CMainFrame::Route() const {
    std::vector<CCommandTarget*> targets;
    if (CChildFrame* frame = ActiveChildFrame()) {
        targets.push_back(frame->ActiveViewTarget());
        targets.push_back(frame);
        targets.push_back(frame->Document());
    }
    targets.push_back(const_cast<CMainFrame*>(this));
    targets.push_back(&owner);
    return CommandRoute(std::move(targets));
}

bool CMainFrame::ExecuteCommand(int id) {
    const bool done = Route().Execute(id);
    // The command may have closed windows or changed what is enabled.
    if (done) QTimer::singleShot(0, this, &CMainFrame::OnIdle);
    return done;
}

void CMainFrame::CloseWithoutPrompts() {
    askOnClose = false;
    close();
    askOnClose = true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Exit: every modified document is asked about first; Cancel stops it all.
    if (askOnClose && !owner.SaveAllModified()) {
        event->ignore();
        return;
    }
    owner.CloseAllDocuments();
    placement->SavePlacement();
    placementSaved = true;
    idleTimer.stop();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls)
        if (url.isLocalFile()) owner.OpenDocumentFile(url.toLocalFile());
}
