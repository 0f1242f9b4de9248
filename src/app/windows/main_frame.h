#pragma once

#include <QMainWindow>
#include <QTimer>
#include <vector>

#include "commands/command_route.h"
#include "commands/command_target.h"
#include "app/windows/lock_indicators.h"

class CChildFrame;
class CFramePlacement;
class MainFrameOwner;
class Profile;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
struct MenuItem;

// The one main window: menus, toolbar and status bar around an MDI area holding a window
// per open document. It routes every command (menu, toolbar, key) to the active view,
// its window, its document, itself and the application, and carries out only enabled
// ones. It reopens where it was left, with its toolbar and status bar as they were; its
// placement is kept in `profile`.
class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT
public:
    CMainFrame(MainFrameOwner& owner, Profile* profile);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return mdiArea; }
    // Takes a new document window into the MDI area and numbers its document's windows.
    void AddChildFrame(CChildFrame* frame);
    // The document window commands go to; null when there is none.
    CChildFrame* ActiveChildFrame() const;

    // Shows the window as it was left at the last exit.
    void ShowWithSavedPlacement();

    // --- commands
    CommandRoute Route() const;
    CmdUI QueryCommand(int id) const { return Route().Query(id); }
    // Carries out `id` if it is enabled now; false when it was not carried out.
    bool ExecuteCommand(int id);

    // --- menus, toolbar, status bar
    // The menu of no document (128) or of documents (129), whichever fits now.
    void UpdateMenuBar();
    int MenuShown() const { return menuShown; }
    // The popups of the menu bar now shown.
    const std::vector<QMenu*>& CurrentMenus() const;
    // Brings the toolbar buttons and the lock indicators up to date (done when idle).
    void OnIdle();
    void ShowCaretStatus();
    QToolBar* ToolBar() const { return toolBar; }
    QLabel* MessagePane() const { return messagePane; }
    // Closes as Exit does, but without asking about modified documents: for an exit the
    // user did not start from the program (a logout, a kill), once their text is kept.
    void CloseWithoutPrompts();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // main_frame_menus.cpp
    std::vector<QMenu*> BuildMenu(int menuId);
    QMenu* BuildPopup(const MenuItem& popup);
    void OnMenuAboutToShow(QMenu* menu);
    void UpdateRecentFileItems(QMenu* menu);
    void UpdateWindowList(QMenu* menu);
    // main_frame_bars.cpp
    void BuildToolBar();
    void BuildStatusBar();
    void BuildAccelerators();
    void ShowPrompt(int id);
    void ShowIdleMessage();
    // main_frame_windows.cpp
    void RegisterCommands();
    void UpdateFrameTitle();
    QString FrameTitle() const;
    void ArrangeIcons();

    MainFrameOwner& owner;
    bool askOnClose = true;
    QMdiArea* mdiArea;
    CFramePlacement* placement;
    std::vector<QMenu*> noDocumentMenus;
    std::vector<QMenu*> documentMenus;
    int menuShown = 0;
    QToolBar* toolBar = nullptr;
    QLabel* messagePane = nullptr;
    QLabel* lockPanes[3] = {};
    // The active source view's caret line and column, encoding, line breaks, overwrite.
    QLabel* caretPanes[4] = {};
    LockIndicators locks;
    QTimer idleTimer;
    bool placementSaved = false;
};
