#pragma once

// The main window: the document windows' area, the command route, and exit.

#include <QMainWindow>
#include <memory>
#include <vector>

#include "app/windows/main_frame_bars.h"
#include "app/windows/main_frame_menus.h"
#include "commands/command_route.h"
#include "commands/command_target.h"

class CChildFrame;
class CFramePlacement;
class MainFrameOwner;
class Profile;
class QLabel;
class QMdiArea;
class QMenu;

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
    void UpdateMenuBar() { menus->Update(); }
    int MenuShown() const { return menus->Shown(); }
    // The popups of the menu bar now shown.
    const std::vector<QMenu*>& CurrentMenus() const { return menus->Current(); }
    // Brings the toolbar buttons and the lock indicators up to date (done a moment after the
    // user acts).
    void OnIdle() { bars->OnIdle(); }
    bool IdlePending() const { return bars->IdlePending(); }
    void ShowCaretStatus() { bars->ShowCaretStatus(); }
    QToolBar* ToolBar() const { return bars->ToolBar(); }
    QLabel* MessagePane() const { return bars->MessagePane(); }
    // The prompt of command `id` in the status bar, or the idle message.
    void ShowPrompt(int id) { bars->ShowPrompt(id); }
    void ShowIdleMessage() { bars->ShowIdleMessage(); }
    // Closes as Exit does, but without asking about modified documents: for an exit the
    // user did not start from the program (a logout, a kill), once their text is kept.
    void CloseWithoutPrompts();
    // Window > Tabs: the document windows as tabs across the top (with close buttons),
    // or as windows of their own; kept in the settings.
    void ShowAsTabs(bool tabs);
    bool ShowsTabs() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The main window's own commands: its bars and the arrangement of document windows.
    void RegisterCommands();
    void UpdateFrameTitle();
    QString FrameTitle() const;
    void ArrangeIcons();

    MainFrameOwner& owner;
    bool askOnClose = true;
    QMdiArea* mdiArea;
    CFramePlacement* placement;
    Profile* profile;
    // Made once the window itself is whole: the menus, then the bars.
    std::unique_ptr<MainFrameMenus> menus;
    std::unique_ptr<MainFrameBars> bars;
    bool placementSaved = false;
};
