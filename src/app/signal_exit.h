#pragma once

// The end a signal asks for: the unsaved texts kept for the next start, then a quiet exit.

#include <memory>
#include <vector>

class CMainFrame;
class CTagvaneDoc;
class ExitWatchdog;
class QObject;

// Ends as Exit does, without questions, whatever is on screen (for SIGTERM, SIGINT and
// SIGHUP): the journal of every modified document is synced and kept for the next start,
// every dialog is closed as it shows, and an open still reading is cancelled. A document
// whose text could not be kept that way is asked about as Exit asks, and Cancel keeps the
// program. Held by the application, which gives it its documents and its main window.
class SignalExit {
public:
    SignalExit(const std::vector<std::unique_ptr<CTagvaneDoc>>& documents,
               const std::unique_ptr<CMainFrame>& mainFrame);
    ~SignalExit();
    SignalExit(const SignalExit&) = delete;
    SignalExit& operator=(const SignalExit&) = delete;

    // Starts the end, or goes on with it once what held it up has gone.
    void Close();
    // An end is under way: nothing is to be told to the user meanwhile.
    bool Closing() const { return closing; }

private:
    const std::vector<std::unique_ptr<CTagvaneDoc>>& documents;
    const std::unique_ptr<CMainFrame>& mainFrame;
    bool closing = false;
    // The documents whose text could not be kept, to be asked about.
    std::vector<CTagvaneDoc*> unkept;
    QObject* dialogCloser = nullptr;
    std::unique_ptr<ExitWatchdog> watchdog;
};
