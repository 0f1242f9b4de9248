#pragma once

// The offer, at start, of the texts an earlier run kept when it ended unasked.

#include <QString>
#include <functional>
#include <string>

class CTagvaneDoc;
class QWidget;
struct FileIdentity;
struct OrphanJournal;

// Finds the recovery journals no running instance owns and the texts kept whole by earlier
// versions, and asks once: open them, discard them, or ask again at the next start. A
// journal's edits are put back only on the bytes they were made on; a text whose file has
// changed since opens as a document of its own, beside the file.
class RecoveryOffer {
public:
    // A kept text as a new modified document, on `path` (whose file is `identity`) or none.
    using OpenText = std::function<CTagvaneDoc*(const std::string& text, const QString& path,
                                                const FileIdentity& identity)>;
    // A file opened as Open opens it.
    using OpenFile = std::function<CTagvaneDoc*(const QString& path)>;

    // The questions and messages belong to `window`, which gets the focus back after them.
    RecoveryOffer(QWidget* window, OpenText openText, OpenFile openFile);

    // Asks when there is something to offer, and does what the user chose.
    void Offer();

    // Where earlier versions kept texts whole (the journals are in JournalFolder()).
    static QString Folder();

private:
    // Opens what a journal left behind keeps; false when it should stay for another try.
    bool OpenJournal(const OrphanJournal& journal);

    QWidget* window;
    OpenText openText;
    OpenFile openFile;
};
