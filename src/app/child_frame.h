#pragma once

#include <QMdiSubWindow>

class CTagvaneDoc;

// The window of one document inside the main window.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(CTagvaneDoc* doc);
    CTagvaneDoc* Document() const { return document; }
    void UpdateTitle();

private:
    CTagvaneDoc* document;
};
