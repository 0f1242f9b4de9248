#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "app/command_target.h"
#include "app/document_journal.h"
#include "editor/text_buffer.h"

class RecentFileList;

// What a document needs from the program around it, given when it is made.
struct DocumentContext {
    // Where the files it opens or saves under a new name are noted; none: not noted.
    RecentFileList* recentFiles = nullptr;
    // The window its questions and messages belong to; none: they stand alone.
    QPointer<QWidget> dialogParent;
};

// One open HTML file: owns its text, reads and writes the file, and tells whoever shows it
// what changed (title, modified state, path). It knows none of the windows showing it.
// Its commands: Close, Save and its own Save As.
class CTagvaneDoc : public QObject, public CCommandTarget {
    Q_OBJECT
public:
    explicit CTagvaneDoc(DocumentContext context = {});
    ~CTagvaneDoc() override;

    bool IsModified() const { return buffer.IsTextModified(); }
    // The document has its text: it was made new, read from its file or given a kept text.
    // Until then there is nothing of it to preview.
    bool HasText() const { return hasText; }
    // The text that every source view of the document edits.
    CTextBuffer& Buffer() { return buffer; }
    const CTextBuffer& Buffer() const { return buffer; }

    // A new empty document with the given title.
    bool OnNewDocument(const QString& newTitle);
    // Reads the file; a slow read shows its progress and can be cancelled. On failure tells
    // the user why, naming the file, and returns false. For a large file, `showTop` is
    // called once the text holds the file's first lines, with the rest still to come: the
    // window can show them meanwhile. User input waits for the end of the read.
    bool OnOpenDocument(const QString& path, const std::function<void()>& showTop = {});
    // A text kept by an earlier run that ended unasked: it becomes the whole text, and
    // the document is modified until it is saved. `file` is what the document's file now
    // is (nothing known for a document without one).
    void TakeRecoveredText(const std::string& text, const FileIdentity& file = {});
    // Waits until the journal has the text on the disk; false with why when it has not.
    bool SyncJournal(std::string& error) { return journal.Sync(error); }
    // While set, every open still reading is cancelled, as a program made to end wants.
    static void CancelOpens(bool value);
    // Opens now reading their file (their progress lets events through).
    static int OpensInProgress();
    // Writes the file; on failure tells the user why, naming the file; the document then
    // stays modified.
    bool OnSaveDocument(const QString& path);

    // For a program made to end: makes sure the unsaved text is on the disk in the
    // document's recovery journal, which then stays for the next start. False with why when
    // the text is not kept that way, so that the user must be asked.
    bool KeepForRecovery(std::string& error);
    const DocumentJournal& Journal() const { return journal; }

    // The whole text, lines joined with CR LF; what is saved and previewed.
    std::string GetSourceText() const { return buffer.GetWholeText(); }

    const QString& PathName() const { return pathName; }
    const QString& Title() const { return title; }
    // Takes the file's full path and its name as the title; with `addToRecent` the file
    // also goes first in the recent-file list.
    void SetPathName(const QString& path, bool addToRecent = true);
    void SetTitle(const QString& newTitle);

    // --- saving and closing, as the commands and the exit do them
    // Asks whether to save a modified document (Yes, No, Cancel); false for Cancel or
    // when the save failed.
    bool SaveModified();
    // Save: to the document's file, or under a name asked for when it has none or the
    // file cannot be written to. False when cancelled or failed.
    bool DoFileSave();
    // Writes under `path`, or a name asked for when `path` is empty; with `replace` the
    // document takes the new name.
    bool DoSave(const QString& path, bool replace = true);
    // The document's own Save As: writes the text under a chosen name, which then becomes
    // the document's.
    void OnFileSaveAs();
    // Asks every window of the document to close without asking; the document goes with
    // the last, so nothing of it may be used after this call.
    void OnCloseDocument();
    // Every view of the document takes up the text and the settings again.
    void UpdateAllViews();

Q_SIGNALS:
    void titleChanged(const QString& title);
    void modifiedChanged(bool modified);
    void pathChanged(const QString& path);
    void viewsUpdateRequested();
    void closeRequested();
    // The unsaved text can no longer be kept for recovery (`message` says why), or can again
    // (empty).
    void journalTroubleChanged(const QString& message);

private:
    enum class SaveResult { Saved, Failed, AnotherName };
    // One write to `path`, telling the user of a failure; a read-only file is left as it is
    // and the user asked whether to give another name.
    SaveResult SaveTo(const QString& path);
    void TellFileError(const QString& what, const QString& path, const std::string& error);
    QWidget* DialogParent() const { return context.dialogParent; }

    DocumentContext context;
    CTextBuffer buffer;
    // Made after the buffer it follows, and gone before it.
    DocumentJournal journal;
    QString pathName;
    QString title;
    bool hasText = false;
};
