#pragma once

// What the main window asks of the application that owns it.

#include "commands/command_target.h"

class CChildFrame;
class CTagvaneDoc;
class QString;
class RecentFileList;

// What the main window asks of the application that owns it. The owner is also the last
// stop of the command route, after the main window itself.
class MainFrameOwner : public CCommandTarget {
public:
    // Asks about every modified document in turn; false when the user cancelled.
    virtual bool SaveAllModified() = 0;
    // Closes every document and its windows without asking.
    virtual void CloseAllDocuments() = 0;
    // Opens `path` as a document, or activates its window when it is open already.
    virtual CTagvaneDoc* OpenDocumentFile(const QString& path) = 0;
    // A second window on `doc`, with its own pair of views.
    virtual CChildFrame* OnWindowNew(CTagvaneDoc* doc) = 0;
    virtual const RecentFileList& RecentFiles() const = 0;
};
