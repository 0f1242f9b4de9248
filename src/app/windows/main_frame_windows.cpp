#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>

#include "app/windows/child_frame.h"
#include "app/windows/main_frame.h"
#include "app/windows/main_frame_owner.h"
#include "res/command_ids.h"
#include "res/strings.h"

// The main window's own commands: its bars and the arrangement of document windows.

void CMainFrame::RegisterCommands() {
    Handle(ID_VIEW_TOOLBAR, [this] { toolBar->setVisible(toolBar->isHidden()); });
    Update(ID_VIEW_TOOLBAR, [this](CmdUI& ui) {
        ui.Enable();
        ui.SetCheck(!toolBar->isHidden());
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
    // The window commands need a document window to work on.
    const auto needsWindow = [this](CmdUI& ui) { ui.Enable(ActiveChildFrame() != nullptr); };
    Update(ID_WINDOW_NEW, needsWindow);
    Update(ID_WINDOW_CASCADE, needsWindow);
    Update(ID_WINDOW_TILE_HORZ, needsWindow);
    Update(ID_WINDOW_ARRANGE, needsWindow);
}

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
