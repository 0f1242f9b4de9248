#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/journal_format.h"
#include "files/posix_file.h"
#include "editor/text/text_buffer.h"

// The recovery journal of one modified document: a file in the user's state folder that
// holds where the text started (the file as read, or a snapshot of the whole text) and
// then every edit as the buffer makes it, so that a program killed or cut off from its
// display loses at most the last second of typing. Edits are queued on the caller's
// thread, which never waits for the disk; a thread of the journal's own writes them and
// syncs them within a second. Each journal has a lock file held for as long as the journal
// is in use, so that the next start tells a journal left behind from one still being
// written by another running copy of the program.
// A whole text as a journal keeps it: its bytes, and the offsets of the CRs that end a line
// by themselves although an LF follows (read as bytes they would be one CR LF break).
struct JournalText {
    std::string bytes;
    std::vector<std::size_t> loneCrs;
};
JournalText JournalTextOf(const CTextBuffer& buffer);

struct JournalOptions {
    // Called on the journal's thread when a write or sync fails (with why) and when it
    // keeps the text again (with nothing): a failed journal keeps nothing more until a
    // snapshot succeeds.
    std::function<void(const std::string& error)> changed;
    // How long the writer gathers edits before writing them.
    int gatherMs = 50;
};

class CRecoveryJournal : public CTextEditObserver {
public:
    using Options = JournalOptions;

    // Starts a journal in `folder` (made private if missing). With `snapshot`, the text
    // starts from it; without, from the file `header.file` describes. The files are made on
    // the journal's thread: a failure there is told through `changed`. Null, with `error`,
    // only when there is no folder to make them in.
    static std::unique_ptr<CRecoveryJournal> Start(const std::string& folder,
                                                   const journal_format::Header& header,
                                                   const JournalText* snapshot, std::string& error,
                                                   Options options = {});
    // Waits for what is queued to be written, and keeps the files.
    ~CRecoveryJournal() override;

    void TextInserted(int line, int pos, std::string_view text,
                      const std::vector<std::size_t>& loneCrs) override;
    void TextDeleted(int startLine, int startChar, int endLine, int endChar) override;
    void TextReplaced(const std::vector<CPoint>& at, int oldLength, std::string_view pieces,
                      int pieceLength, bool repeated) override;
    // A load replaces everything: the journal must be started again from the new text.
    void TextLoaded() override { needsSnapshot = true; }

    // Rewrites the journal as the header and this whole text, after the edits queued so
    // far. Also how a failed journal is tried again.
    void Snapshot(JournalText text);
    // Waits until everything queued is on the disk; false with `error` when it is not.
    bool Flush(std::string& error);
    // Removes the journal and its lock: its text is safe elsewhere (saved, or let go).
    void Discard();

    bool Failed() const;
    bool NeedsSnapshot() const { return needsSnapshot; }
    bool BasedOnSnapshot() const { return basedOnSnapshot; }
    // A journal that starts from the file copies the file beside itself on its own thread
    // (checked against the file's checksum as it was read), so that its edits can still be
    // put back once another program has changed the file. Pending while the copy is made.
    enum class BaseCopy { None, Pending, Made, Failed };
    BaseCopy BaseCopyState() const;
    // Bytes of edit records since the last snapshot (or the start).
    std::uint64_t EditBytes() const { return editBytes; }
    const std::string& Path() const { return path; }
    // The title the journal's next snapshot records.
    void SetTitle(std::string title);

private:
    CRecoveryJournal(std::string folder, std::string id, journal_format::Header header,
                     Options options);
    void Queue(std::string records);
    void Run();
    // On the writer thread.
    bool WriteSnapshot(const JournalText& text, std::string& error);

    struct Job {
        enum Kind { Create, Append, Snapshot, CopyBase } kind = Append;
        bool withText = false;
        JournalText text;  // the records to append, or the snapshot's text
    };
    bool Create(const Job& job, std::string& error);
    bool MakeLock(std::string& error);
    // Copies the file the journal starts from; false when it no longer holds what was read.
    bool CopyBase();

    std::string folder;
    std::string id;
    std::string path;
    std::string lockPath;
    std::string basePath;
    journal_format::Header header;
    Options options;
    // The header as the next rewrite writes it.
    std::string CurrentHeaderBytes() const;
    // Used by the writer thread only, once started.
    posix_file::UniqueFd lock;
    posix_file::UniqueFd file;
    bool needsSnapshot = false;
    bool basedOnSnapshot = false;
    std::uint64_t editBytes = 0;
    std::string scratch;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<Job> jobs;
    std::uint64_t queued = 0;  // jobs queued so far
    std::uint64_t synced = 0;  // jobs on the disk so far
    bool flushWanted = false;
    bool stopping = false;
    // Set by Discard: a copy of the file under way is of no more use.
    std::atomic<bool> discarding{false};
    bool failed = false;
    std::string failure;
    BaseCopy baseCopy = BaseCopy::None;
    std::thread writer;
};

// The user's folder for the journals: $XDG_STATE_HOME/tagvane/journals, by default
// ~/.local/state/tagvane/journals. Empty when there is no home to put it in.
std::string JournalFolder();

// A journal left behind by a run that did not end normally.
struct OrphanJournal {
    std::string path;
    std::string lockPath;
    // The copy of the file the edits were made on, when the journal starts from the file and
    // the copy was made; empty otherwise.
    std::string basePath;
    journal_format::Contents contents;
    // Held while the journal is looked at, so that no other copy of the program takes it.
    std::shared_ptr<posix_file::UniqueFd> lock;
};

// The journals in `folder` that no running program holds, oldest edit first. Journals that
// cannot be read as such are left where they are.
std::vector<OrphanJournal> FindOrphanJournals(const std::string& folder);
void RemoveJournal(const OrphanJournal& journal);

// Puts the journal's edits on `buffer`, which must hold the text they start from: the
// snapshot when it has one, or else the file's bytes. False with `error` at the first edit
// that does not fit the text (the buffer then holds the edits before it).
bool ReplayJournal(const journal_format::Contents& contents, CTextBuffer& buffer,
                   std::string& error);

// The text a journal brings back, starting from `fileBytes` when it has no snapshot.
bool RecoveredText(const journal_format::Contents& contents, std::string_view fileBytes,
                   std::string& text, std::string& error);
