#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "options/syntax_settings.h"

class CMainFrame;
class CTagvaneDoc;
class Profile;

// The application object: start-up, the open documents, and exit.
class CTagvaneApp {
public:
    CTagvaneApp();
    ~CTagvaneApp();

    // Start-up. `args` are the command-line arguments after the program name. Returns
    // false when the program should end at once (the named file could not be opened).
    bool InitInstance(const QStringList& args);
    // Saves the settings; returns the exit code.
    int ExitInstance();

    CTagvaneDoc* OnFileNew();
    CTagvaneDoc* OpenDocumentFile(const QString& path);

    CMainFrame* MainFrame() const { return mainFrame.get(); }
    const std::vector<std::unique_ptr<CTagvaneDoc>>& Documents() const { return documents; }

    SyntaxSettings settings;

private:
    std::unique_ptr<Profile> profile;
    std::unique_ptr<CMainFrame> mainFrame;
    std::vector<std::unique_ptr<CTagvaneDoc>> documents;
    int untitledCount = 0;
};

// The one application object of the process.
CTagvaneApp* TheApp();
