#pragma once

// The document: its text, its file, and reading and saving it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "app/document/document_journal.h"
#include "app/document/file_on_disk.h"
#include "commands/command_target.h"
#include "editor/text/text_buffer.h"
#include "files/document_read.h"
#include "files/file_identity.h"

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

    // --- the file on disk, which other programs may change
    // Looks at the file: a change another program made is followed (an unmodified document
    // reads the file again), asked about once (a modified one: Reload or Keep Mine), or, for
    // a file that is gone, told of once. Cheap when nothing changed: one stat.
    void CheckFileOnDisk() { disk.Check(); }
    // A new document named after a file that does not exist yet, which Save makes.
    void NameNewFile(const QString& path) {
        SetPathName(path, false);
        disk.NotMadeYet();
        fileToMake = true;
    }
    // Reads the file again as one undo step, keeping bookmarks where their lines still
    // are; the windows keep their caret lines and scroll positions. False when it could
    // not be read (the user has been told) or was cancelled.
    bool ReloadFromDisk();
    // What the document last read from or wrote to its file.
    const FileIdentity& DiskFile() const { return disk.File(); }

    // For a program made to end: makes sure the unsaved text is on the disk in the
    // document's recovery journal, which then stays for the next start. False with why when
    // the text is not kept that way, so that the user must be asked.
    bool KeepForRecovery(std::string& error);
    const DocumentJournal& Journal() const { return journal; }

    // The whole text, each line with its own break (the bytes read come back unchanged);
    // what is saved and previewed.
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
    // The window its questions and messages belong to; null when they stand alone.
    QWidget* DialogParent() const { return context.dialogParent; }

Q_SIGNALS:
    void titleChanged(const QString& title);
    void modifiedChanged(bool modified);
    void pathChanged(const QString& path);
    void viewsUpdateRequested();
    void closeRequested();
    // Around a reload of the text from the file: the windows note and put back where they
    // were.
    void aboutToReload();
    void reloaded();
    // The unsaved text can no longer be kept for recovery (`message` says why), or can again
    // (empty).
    void journalTroubleChanged(const QString& message);

private:
    enum class SaveResult { Saved, Failed, AnotherName };
    // One write to `path`, telling the user of a failure; a read-only file is left as it is
    // and the user asked whether to give another name.
    SaveResult SaveTo(const QString& path);
    // One read of the file with its progress shown after a moment, as Open does.
    ReadStatus ReadWithProgress(const QString& path, std::string& bytes, FileIdentity& identity,
                                CTextBuffer::LoadAhead& ahead, const std::function<void()>& showTop,
                                std::string& error);
    // The file as the document just read or wrote it.
    void SetDiskFile(const std::string& path, const FileIdentity& identity);
    void TellFileError(const QString& what, const QString& path, const std::string& error);

    DocumentContext context;
    CTextBuffer buffer;
    // Made after the buffer it follows, and gone before it.
    DocumentJournal journal;
    QString pathName;
    QString title;
    bool hasText = false;
    FileOnDisk disk{*this};
    // Named after a file that does not exist yet: the first Save makes it, unasked.
    bool fileToMake = false;
};
