/*
 * Builds the main window around an MDI area and wraps each document it is given in a child window
 * shown there.
 */
#include "app/main_frame.h"

#include <QMdiArea>

#include "app/child_frame.h"

CMainFrame::CMainFrame() : mdiArea(new QMdiArea(this)) {
    setWindowTitle(QStringLiteral("Tagvane"));
    setCentralWidget(mdiArea);
    resize(1000, 720);
}

CChildFrame* CMainFrame::AddChildFrame(CTagvaneDoc* doc) {
    auto* child = new CChildFrame(doc);
    mdiArea->addSubWindow(child);
    child->show();
    return child;
}
