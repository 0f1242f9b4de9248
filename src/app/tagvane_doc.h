#pragma once

#include <QString>
#include <string>

#include "editor/text_buffer.h"

class QWidget;
class CTagvaneView;
class CViewHTMLSrc;

// One open HTML file: owns its text and reads and writes the file.
class CTagvaneDoc {
public:
    CTagvaneDoc();
    ~CTagvaneDoc();
    CTagvaneDoc(const CTagvaneDoc&) = delete;
    CTagvaneDoc& operator=(const CTagvaneDoc&) = delete;

    bool IsModified() const { return buffer.IsTextModified(); }

    // A new empty document with the given title.
    bool OnNewDocument(const QString& newTitle);
    // Reads the file; on failure tells the user why, naming the file, and returns false.
    bool OnOpenDocument(const QString& path, QWidget* messageParent);
    // Writes the file; on failure tells the user why, naming the file; the document then
    // stays modified.
    bool OnSaveDocument(const QString& path, QWidget* messageParent);

    // The whole text, lines joined with CR LF; what is saved and previewed.
    std::string GetSourceText() const { return buffer.GetWholeText(); }

    const QString& PathName() const { return pathName; }
    const QString& Title() const { return title; }
    void SetPathName(const QString& path);

    // The views of the document's window; set by the window as it makes them, not owned.
    CTagvaneView* previewView = nullptr;
    CViewHTMLSrc* sourceView = nullptr;
    CTextBuffer buffer;

private:
    QString pathName;
    QString title;
};
