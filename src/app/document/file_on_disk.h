#pragma once

// The document's file as other programs change it: what it last held, and what to do
// about a change.

#include <QString>

#include "files/file_identity.h"

class CTagvaneDoc;

// Follows a document's file on disk: a change another program made is followed (an
// unmodified document reads the file again), asked about once (a modified one: Reload or
// Keep Mine), or, for a file that is gone, told of once; and a save over the file asks
// first when it holds a change the user has not seen. Owned by its document.
class FileOnDisk {
public:
    explicit FileOnDisk(CTagvaneDoc& doc) : doc(doc) {}

    // What the document last read from or wrote to its file.
    const FileIdentity& File() const { return file; }
    // The document just read or wrote the file, which is now `identity`.
    void Took(const FileIdentity& identity);
    // True when `read` holds the same bytes as the file last read or written.
    bool HoldsSameBytes(const FileIdentity& read) const;

    // Looks at the file and follows, asks about or tells of a change. Cheap when nothing
    // changed: one stat.
    void Check();
    // Before a save to `path`: true when it is not the document's file, or the file holds
    // what the document last read or wrote, or the user has seen its change or says to
    // write over it.
    bool MayWriteOver(const QString& path);
    // The document's file is made by its first save: until then, no file is no news.
    void NotMadeYet() { toldGone = true; }

private:
    CTagvaneDoc& doc;
    // The file as last read or written, the change on disk the user has seen and kept their
    // text over, the change last asked about, and whether a missing file was told of.
    FileIdentity file;
    FileIdentity seenOnDisk;
    FileIdentity askedAbout;
    bool toldGone = false;
    bool checking = false;
};
