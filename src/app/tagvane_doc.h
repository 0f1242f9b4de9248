#pragma once

#include <QString>
#include <string>
#include <vector>

#include "app/command_target.h"
#include "editor/text_buffer.h"

class QWidget;
class CChildFrame;
class CTagvaneView;
class CViewHTMLSrc;

// One open HTML file: owns its text, reads and writes the file, and knows the windows
// showing it. Its commands: Close, Save and its own Save As.
class CTagvaneDoc : public CCommandTarget {
public:
    CTagvaneDoc();
    ~CTagvaneDoc() override;

    bool IsModified() const { return buffer.IsTextModified(); }

    // A new empty document with the given title.
    bool OnNewDocument(const QString& newTitle);
    // Reads the file, through the source view when there is one; on failure tells the
    // user why, naming the file, and returns false.
    bool OnOpenDocument(const QString& path, QWidget* messageParent);
    // A text kept by an earlier run that ended unasked: it becomes the whole text, and
    // the document is modified until it is saved.
    void TakeRecoveredText(const std::string& text);
    // Writes the file; on failure tells the user why, naming the file; the document then
    // stays modified.
    bool OnSaveDocument(const QString& path, QWidget* messageParent);

    // The whole text, lines joined with CR LF; what is saved and previewed.
    std::string GetSourceText() const;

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
    // The document's own Save As: writes a copy under a chosen name; the document keeps
    // its own name.
    void OnFileSaveAs();
    // Closes every window of the document without asking; the document goes with the last.
    void OnCloseDocument();

    // --- windows
    void AddFrame(CChildFrame* frame);
    // A window is going: the view pointers move to the views of a window that stays.
    void RemoveFrame(CChildFrame* frame);
    const std::vector<CChildFrame*>& Frames() const { return frames; }
    // Window titles: "name" for one window, "name:1", "name:2", ... for several.
    void UpdateFrameCounts();
    // Every view in every window of the document takes up the text and the settings.
    void UpdateAllViews();

    // The views of the document's window; set by the window as it makes them, not owned.
    CTagvaneView* previewView = nullptr;
    CViewHTMLSrc* sourceView = nullptr;
    CTextBuffer buffer;

private:
    QWidget* DialogParent() const;

    QString pathName;
    QString title;
    // The last save found the file read-only and the user chose to give another name.
    bool saveAsOffered = false;
    std::vector<CChildFrame*> frames;
};
