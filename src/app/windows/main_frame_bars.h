#pragma once

// The main window's toolbar, status bar and main keys.

#include <QObject>
#include <memory>

#include "app/windows/idle_pass.h"
#include "app/windows/lock_panes.h"

class CMainFrame;
class QLabel;
class QToolBar;

// The toolbar and the status bar of the main window, and the keys of the main accelerator
// table. The status bar shows the prompt of the command under the pointer (else the idle
// message), the active source view's caret line and column, encoding, line breaks and
// overwrite state, and the lock keys. Every button and key runs its command along the main
// window's route. The buttons and panes are brought up to date after the user acts (an
// IdlePass), never on a clock.
class MainFrameBars : public QObject {
public:
    // Adds the toolbar, the status bar and the keys to `frame`.
    explicit MainFrameBars(CMainFrame& frame);

    QToolBar* ToolBar() const { return toolBar; }
    QLabel* MessagePane() const { return messagePane; }
    // The prompt of command `id` in the message pane, or the idle message.
    void ShowPrompt(int id);
    void ShowIdleMessage();
    // Enables the toolbar buttons as the route says, and shows the caret and the locks.
    void OnIdle();
    // A pass of OnIdle is due within a moment.
    void PokeIdle() { idle.Poke(); }
    bool IdlePending() const { return idle.Pending(); }
    void ShowCaretStatus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void BuildStatusBar();
    void BuildAccelerators();

    CMainFrame& frame;
    QToolBar* toolBar = nullptr;
    QLabel* messagePane = nullptr;
    // The active source view's caret line and column, encoding, line breaks, overwrite.
    QLabel* caretPanes[4] = {};
    std::unique_ptr<LockPanes> lockPanes;
    IdlePass idle;
};
