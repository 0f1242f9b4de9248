#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (a logout, a kill from a terminal, Ctrl+C) into a call
// on the user-interface thread, so that the program can end as a normal exit does and keep
// what is unsaved instead of dying on the spot. The handler only writes a byte to a pipe;
// the rest runs from the event loop.
class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override;

private:
    std::function<void(int)> onSignal;
    QSocketNotifier* notifier = nullptr;
};
