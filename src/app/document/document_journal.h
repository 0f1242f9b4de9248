#pragma once

// A document's recovery journal: its unsaved text kept on disk until it is saved.

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>

#include "editor/text/text_buffer.h"
#include "files/file_identity.h"
#include "files/recovery_journal.h"

// Keeps a document's unsaved text in a recovery journal from its first edit until it is
// saved, closed or unmodified again: the journal starts from a snapshot of a small text
// (taken as the first edit is made) or from the file as read (a large one, so that the
// first key copies nothing), and is rewritten as a snapshot when the user pauses.
class DocumentJournal : public QObject, public CTextEditObserver {
    Q_OBJECT
public:
    // Texts up to this size start their journal from a copy of themselves.
    static constexpr std::uint64_t kSnapshotAtStartBytes = std::uint64_t(4) << 20;
    // The pause after an edit at which the journal may be rewritten.
    static constexpr int kIdleMs = 2000;

    DocumentJournal(CTextBuffer& buffer, std::string folder, QObject* parent = nullptr);
    // Removes the journal unless it is being kept for the next start.
    ~DocumentJournal() override;

    // What the text now stands on: the file as just read or written (path as bytes), or
    // nothing (path empty) for a new document.
    void SetFile(std::string path, const FileIdentity& identity);
    void SetTitle(std::string title);
    const FileIdentity& File() const { return file; }
    // The text is safe elsewhere (saved, or the same as the file again): the journal goes.
    void Discard();
    // Starts a journal from the text as it is now: for a text brought back from recovery,
    // modified without an edit having been made.
    void StartNow();
    // For a program made to end: waits until the text is on the disk, and keeps the journal
    // for the next start. False with `error` when the text is not kept.
    bool Keep(std::string& error);
    // Waits until the text is on the disk; false with why when it is not.
    bool Sync(std::string& error);
    bool Active() const { return journal != nullptr; }
    // How the journal's write now stands: empty when it is keeping the text.
    QString Trouble() const { return trouble; }

Q_SIGNALS:
    // The journal cannot be written (`message` says why), or can again (empty).
    void troubleChanged(const QString& message);

private:
    void TextInserted(int line, int pos, std::string_view text,
                      const std::vector<std::size_t>& loneCrs) override;
    void TextDeleted(int startLine, int startChar, int endLine, int endChar) override;
    void TextReplaced(const std::vector<CPoint>& at, int oldLength, std::string_view pieces,
                      int pieceLength, bool repeated) override;
    void TextLoaded() override;
    // Before an edit is passed on: true when the journal is there to take it (false when
    // the journal was started from the text with the edit already in it).
    bool Ready();
    bool Begin(bool withSnapshot);
    void Edited();
    void OnIdle();
    void SetTrouble(const QString& message);

    CTextBuffer& buffer;
    std::string folder;
    std::string path;
    std::string title;
    FileIdentity file;
    std::unique_ptr<CRecoveryJournal> journal;
    std::uint64_t baseBytes = 0;  // the size of what the journal started from
    bool keeping = false;
    QString trouble;
    QTimer idle;
};
