#pragma once

// The main window's menus: built from the menu tables, brought up to date as they open.

#include <QObject>
#include <vector>

class CMainFrame;
class MainFrameOwner;
class QMenu;
struct MenuItem;

// The menu bar of the main window: the menu of no document (128) or of documents (129),
// whichever fits now. Their items have no keys of their own (the accelerator table does
// that) and are enabled and checked along the main window's command route each time their
// popup opens; the File menu lists the recent files and the Window menu the open windows.
class MainFrameMenus : public QObject {
public:
    // Builds both menus; none is shown until Update.
    MainFrameMenus(CMainFrame& frame, const MainFrameOwner& owner);

    // Shows the menu that fits the windows now open.
    void Update();
    int Shown() const { return shown; }
    // The popups of the menu bar now shown.
    const std::vector<QMenu*>& Current() const;

private:
    std::vector<QMenu*> BuildMenu(int menuId);
    QMenu* BuildPopup(const MenuItem& popup);
    void OnAboutToShow(QMenu* menu);
    void UpdateRecentFileItems(QMenu* menu);
    void UpdateWindowList(QMenu* menu);

    CMainFrame& frame;
    const MainFrameOwner& owner;
    std::vector<QMenu*> noDocumentMenus;
    std::vector<QMenu*> documentMenus;
    int shown = 0;
};
