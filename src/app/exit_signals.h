#pragma once

// Ending as a normal exit does on SIGTERM, SIGINT and SIGHUP, with nothing left to hold it up.

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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

// Ends the process after `seconds` unless it is destroyed first: once everything a signal
// asked to keep is on the disk, nothing on screen may hold the program up for long.
class ExitWatchdog {
public:
    explicit ExitWatchdog(int seconds);
    ~ExitWatchdog();
    ExitWatchdog(const ExitWatchdog&) = delete;
    ExitWatchdog& operator=(const ExitWatchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool cancelled = false;
    std::thread thread;
};
