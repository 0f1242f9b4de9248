#pragma once

// The application: start-up, the open documents, its commands and exit.

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/recent_file_list.h"
#include "app/signal_exit.h"
#include "app/windows/main_frame_owner.h"
#include "files/preview_file.h"
#include "options/syntax_settings.h"

class CChildFrame;
class CMainFrame;
class CTagvaneDoc;
class ExitSignals;
class DiskWatch;
class Profile;
struct FileIdentity;

// The application object: start-up, the open documents, the recent-file list, the
// application's commands (About, Open, New, Exit, the recent files) and exit. It makes
// the documents and their windows and hands each what it needs.
class CTagvaneApp : public MainFrameOwner {
public:
    CTagvaneApp();
    ~CTagvaneApp() override;

    // Start-up. `files` are the files named on the command line, each opened in turn: one
    // that does not exist is a new document of that name, one that cannot be read is told
    // of; with none, a new document. False when the program could not start at all.
    bool InitInstance(const QStringList& files);
    // Saves the settings and the recent-file list; returns the exit code.
    int ExitInstance();
    // Ends as Exit does, without questions, whatever is on screen: the journal of every
    // modified document is synced and kept for the next start. A document whose text could
    // not be kept that way is asked about as Exit asks. For SIGTERM, SIGINT and SIGHUP.
    void CloseForSignal();
    // Offers the texts that an earlier run kept: open them, discard them, or ask later.
    void OfferRecovery();

    // --- documents
    CTagvaneDoc* OnFileNew();
    // Files named on a command line, this program's or a second start's, each opened (or
    // brought forward) in turn as InitInstance says; with none, a new document.
    void OpenFiles(const QStringList& files);
    // A new, empty document for `path`, a file that does not exist yet: Save makes it.
    CTagvaneDoc* NewDocumentFor(const QString& path);
    // Opens `path` as a document; a file already open gets its window activated instead.
    // Null when the file cannot be read (the user has been told).
    CTagvaneDoc* OpenDocumentFile(const QString& path) override;
    void OnFileOpen();
    void OnOpenRecentFile(int id);
    void OnAppAbout();
    // The Options sheet; what it applies is in force and stored when it returns.
    void OnOptions();
    CChildFrame* OnWindowNew(CTagvaneDoc* doc) override;
    bool SaveAllModified() override;
    void CloseAllDocuments() override;

    CMainFrame* MainFrame() const { return mainFrame.get(); }
    const std::vector<std::unique_ptr<CTagvaneDoc>>& Documents() const { return documents; }
    const RecentFileList& RecentFiles() const override { return recentFiles; }
    Profile* GetProfile() const { return profile.get(); }
    // The user's folder for what outlives a run: the notes of the instances now running.
    static QString RuntimeFolder();

private:
    // A document of no text yet, which knows the recent-file list and the main window.
    CTagvaneDoc* AddDocument();
    // The last window of `doc` has closed: the document goes.
    void RemoveDocument(CTagvaneDoc* doc);
    CTagvaneDoc* FindOpenDocument(const QString& path) const;
    // The one place document windows are made.
    CChildFrame* CreateFrame(CTagvaneDoc* doc);
    void RefreshAllViews();
    // A kept text as a new modified document, on `path` (whose file is `identity`) or none.
    CTagvaneDoc* OpenRecovered(const std::string& text, const QString& path,
                               const FileIdentity& identity);
    // The status bar, and once a message, say when a document's text cannot be kept.
    void WatchJournal(CTagvaneDoc* doc);

    SyntaxSettings settings;
    std::unique_ptr<Profile> profile;
    // The notes of this run's preview files, for the next start's clean-up.
    std::unique_ptr<PreviewLedger> previewNotes = std::make_unique<PreviewLedger>();
    std::unique_ptr<ExitSignals> exitSignals;
    // Declared before the documents and the main window it is given, and gone after them.
    SignalExit signalExit{documents, mainFrame};
    // The open documents' files, followed as other programs change them.
    std::unique_ptr<DiskWatch> diskWatch;
    RecentFileList recentFiles;
    std::unique_ptr<CMainFrame> mainFrame;
    std::vector<std::unique_ptr<CTagvaneDoc>> documents;
    int untitledCount = 0;
    bool journalTroubleTold = false;
};
