#pragma once

#include <QMainWindow>

class QMdiArea;
class CChildFrame;
class CTagvaneDoc;

// The one main window: an MDI area holding a window per document.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();

    CChildFrame* AddChildFrame(CTagvaneDoc* doc);
    QMdiArea* MdiArea() const { return mdiArea; }

private:
    QMdiArea* mdiArea;
};
