// The main window: its area, its route, its own commands, its title, drops and closing.
#include "app/windows/main_frame.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/document/tagvane_doc.h"
#include "app/windows/child_frame.h"
#include "app/windows/frame_placement.h"
#include "app/windows/main_frame_owner.h"
#include "platform/profile.h"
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

namespace {
constexpr char kSettingsSection[] = "Settings";
constexpr char kTabsValue[] = "Tabs";

// The area takes the palette's Dark shade once, when it is made, and keeps it: the grey
// of a light desktop, but a glare when the desktop turns dark later. So it is given again
// at each change of the palette.
void ShadeBehindWindows(QMdiArea& area, const QPalette& palette) {
    area.setBackground(palette.brush(QPalette::Dark));
}
}  // namespace

CMainFrame::CMainFrame(MainFrameOwner& owner, Profile* profile)
    : owner(owner),
      mdiArea(new QMdiArea),
      placement(new CFramePlacement(this, "Main Frame", profile)),
      profile(profile) {
    LoadIconResources();
    setWindowTitle(QString::fromLatin1(LoadString(IDR_MAINFRAME)));
    setWindowIcon(QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(IconFile(IDR_MAINFRAME))));
    setCentralWidget(mdiArea);
    ShadeBehindWindows(*mdiArea, palette());
    mdiArea->setTabsClosable(true);
    mdiArea->setTabsMovable(true);
    if (profile && profile->GetInt(kSettingsSection, kTabsValue, 0) != 0) ShowAsTabs(true);
    resize(1000, 720);
    setAcceptDrops(true);
    placement->SetSaveBarState(true);

    menus = std::make_unique<MainFrameMenus>(*this, owner);
    UpdateMenuBar();
    bars = std::make_unique<MainFrameBars>(*this);
    RegisterCommands();

    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this] {
        UpdateFrameTitle();
        UpdateMenuBar();
        // The window that comes forward (after another one closed, too) takes the keys.
        if (CChildFrame* frame = ActiveChildFrame()) frame->FocusActiveView();
    });
}

CMainFrame::~CMainFrame() {
    if (!placementSaved) placement->SavePlacement();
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
    QMdiSubWindow* current = mdiArea->currentSubWindow();
    // As tabs, the area forgets its current window while a dialog has the focus; the one
    // last active is still the one shown.
    if (!current) {
        const QList<QMdiSubWindow*> recent =
            mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        if (!recent.isEmpty()) current = recent.last();
    }
    auto* frame = qobject_cast<CChildFrame*>(current);
    if (!frame || frame->IsClosing() || !frame->Document()) return nullptr;
    return frame;
}

void CMainFrame::ShowWithSavedPlacement() {
    placement->ShowOwner(placement->LoadPlacement());
    OnIdle();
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

void CMainFrame::RegisterCommands() {
    Handle(ID_VIEW_TOOLBAR, [this] { ToolBar()->setVisible(ToolBar()->isHidden()); });
    Update(ID_VIEW_TOOLBAR, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(!ToolBar()->isHidden());
    });
    Handle(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    Update(ID_VIEW_STATUS_BAR, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(!statusBar()->isHidden());
    });

    Handle(ID_WINDOW_NEW, [this] {
        if (CChildFrame* frame = ActiveChildFrame()) owner.OnWindowNew(frame->Document());
    });
    Handle(ID_WINDOW_CASCADE, [this] { mdiArea->cascadeSubWindows(); });
    Handle(ID_WINDOW_TILE_HORZ, [this] { mdiArea->tileSubWindows(); });
    Handle(ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); });
    Handle(ID_WINDOW_TABS, [this] {
        ShowAsTabs(!ShowsTabs());
        if (this->profile) this->profile->WriteInt(kSettingsSection, kTabsValue, ShowsTabs());
    });
    Update(ID_WINDOW_TABS, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(ShowsTabs());
    });
    // The window commands need a document window to work on.
    const auto needsWindow = [this](CmdUI& ui) { ui.Enable(ActiveChildFrame() != nullptr); };
    // Tabs leave nothing to arrange.
    const auto arranges = [this](CmdUI& ui) {
        ui.Enable(ActiveChildFrame() != nullptr && !ShowsTabs());
    };
    Update(ID_WINDOW_NEW, needsWindow);
    Update(ID_WINDOW_CASCADE, arranges);
    Update(ID_WINDOW_TILE_HORZ, arranges);
    Update(ID_WINDOW_ARRANGE, arranges);
}

void CMainFrame::ShowAsTabs(bool tabs) {
    mdiArea->setViewMode(tabs ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
}

bool CMainFrame::ShowsTabs() const { return mdiArea->viewMode() == QMdiArea::TabbedView; }

QString CMainFrame::FrameTitle() const {
    QString title = QString::fromLatin1(LoadString(IDR_MAINFRAME));
    if (CChildFrame* frame = ActiveChildFrame())
        title += QStringLiteral(" - ") + frame->windowTitle();
    return title;
}

void CMainFrame::UpdateFrameTitle() { setWindowTitle(FrameTitle()); }

void CMainFrame::changeEvent(QEvent* event) {
    // A maximised document window adds " - [its title]" to ours, which already names it:
    // the title is put back to ours, so the name shows once.
    if (event->type() == QEvent::WindowTitleChange && windowTitle() != FrameTitle())
        setWindowTitle(FrameTitle());
    if (event->type() == QEvent::PaletteChange && mdiArea) ShadeBehindWindows(*mdiArea, palette());
    QMainWindow::changeEvent(event);
}

void CMainFrame::ArrangeIcons() {
    // Minimised windows in a row along the bottom of the area, left to right, wrapping
    // upwards when the row is full.
    const QRect area = mdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* window : mdiArea->subWindowList()) {
        if (!window->isMinimized()) continue;
        const QSize size = window->size();
        if (rowHeight == 0) {
            rowHeight = size.height();
            y -= rowHeight;
        }
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
        }
        window->move(x, y);
        x += size.width();
    }
}
