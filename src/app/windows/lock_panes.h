#pragma once

// The status bar's CAP, NUM and SCRL panes, read again when a key or an activation may have
// changed them.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "app/windows/lock_indicators.h"

class QLabel;

// The three lock panes, lit while their lock is on (greyed while off or unknown). A lock
// changes only by a key, or by one pressed in another program while this one is in the
// background: the states are read at once at a lock key's press or release anywhere in
// the program and when the program becomes active, and marked stale at any other key (a
// keymap may let another key switch a lock) to be read at the next idle pass. Nothing is
// read at rest. Watches the whole application from its making to its end.
class LockPanes : public QObject {
public:
    using Reader = std::function<std::optional<bool>(LockIndicators::Lock)>;

    // `panes` are CAP, NUM and SCRL; `reader` tells a lock's state (none: the windowing
    // system's lights, through LockIndicators).
    LockPanes(QLabel* caps, QLabel* num, QLabel* scroll, Reader reader = {});
    ~LockPanes() override;

    // Reads every lock now and shows it.
    void Read();
    // Reads them if a key since the last reading may have changed one.
    void ReadIfStale();
    bool Stale() const { return stale; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* panes[3];
    Reader reader;
    std::unique_ptr<LockIndicators> lights;
    bool stale = false;
};
