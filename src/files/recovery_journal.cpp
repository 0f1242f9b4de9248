/*
 * Keeps unsaved edits on disk so that a later run can rebuild the text after a crash. Edits are
 * encoded on the calling thread and queued under the mutex; one writer thread takes the queue a
 * batch at a time, writes it and syncs it, and Flush waits on two counters, queued and synced, to
 * learn when that is done. A snapshot replaces the journal with the whole text and so makes
 * earlier records needless. A held lock file marks a journal as in use: FindOrphanJournals takes
 * those whose lock is free, and RecoveredText replays their edits on the snapshot or on the file's
 * bytes.
 */
#include "files/recovery_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "files/content_hash.h"
#include "platform/own_files.h"

using journal_format::Contents;
using journal_format::Header;
using posix_file::ErrorText;
using posix_file::UniqueFd;

namespace {

// Each file of a journal is folder, id and one of these endings. ".journal.new" does not end in
// ".journal", so the search for orphans passes over a half-written snapshot.
constexpr std::string_view kJournal = ".journal";
constexpr std::string_view kLock = ".lock";
constexpr std::string_view kNew = ".journal.new";
constexpr std::string_view kBase = ".base";
constexpr std::string_view kBasePart = ".base.part";

// Wall clock, not a steady one, since the times go into records that another run reads.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The tail alone does not count: a file named just ".journal" would give an empty id.
bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Milliseconds, pid, a counter and four random characters, as in "5000-42-0-aB3x". The counter
// tells apart two journals that one process starts within the same millisecond.
std::string NewId() {
    static std::atomic<unsigned> count{0};
    return std::to_string(NowMs()) + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(count++) + "-" + posix_file::RandomSuffix(4);
}

// A new private file holding `parts` one after another, synced.
bool WriteNewFile(const std::string& path, int flags, std::initializer_list<std::string_view> parts,
                  UniqueFd& fd, std::string& error) {
    // The descriptor goes to the caller, who goes on appending through it. On failure a partly
    // written file may remain, and removing it is left to the caller.
    fd = UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, 0600));
    if (!fd.Valid()) {
        error = "cannot make " + path + ": " + ErrorText(errno);
        return false;
    }
    for (std::string_view part : parts) {
        if (!posix_file::WriteAll(fd.Get(), part.data(), part.size())) {
            error = "cannot write " + path + ": " + ErrorText(errno);
            return false;
        }
    }
    // Synced before success is reported, so that WriteSnapshot can rename the file into place
    // knowing its content is on the disk.
    if (::fdatasync(fd.Get()) != 0) {
        error = "cannot write " + path + " to the disk: " + ErrorText(errno);
        return false;
    }
    return true;
}

// The bytes a journal opens with, both when it is first made and when a snapshot rewrites it.
std::string HeaderBytes(const Header& header) {
    std::string bytes(journal_format::kMagic);
    journal_format::AppendRecord(bytes, journal_format::RecordType::Header,
                                 journal_format::HeaderPayload(header));
    return bytes;
}

}  // namespace

// An empty folder is passed on as it is; adding to it would give "/journals" at the root. Start
// refuses an empty folder.
std::string JournalFolder() {
    const std::string folder = posix_file::UserFolder("XDG_STATE_HOME", ".local/state");
    return folder.empty() ? folder : folder + "/journals";
}

// Touches no disk. The paths are built from the members folder and id, which must therefore be
// declared before them in the class.
CRecoveryJournal::CRecoveryJournal(std::string folder_, std::string id_, Header header_,
                                   Options options_)
    : folder(std::move(folder_)),
      id(std::move(id_)),
      path(folder + "/" + id + std::string(kJournal)),
      lockPath(folder + "/" + id + std::string(kLock)),
      basePath(folder + "/" + id + std::string(kBase)),
      header(std::move(header_)),
      options(std::move(options_)) {}

// Success here means only that the work is queued. Trouble with the disk shows later, through
// Failed, Flush or options.changed.
std::unique_ptr<CRecoveryJournal> CRecoveryJournal::Start(const std::string& folder,
                                                          const Header& header,
                                                          const JournalText* snapshot,
                                                          std::string& error, Options options) {
    if (folder.empty()) {
        error = "there is no folder to keep unsaved text in (HOME is not set)";
        return nullptr;
    }
    std::unique_ptr<CRecoveryJournal> journal(
        new CRecoveryJournal(folder, NewId(), header, std::move(options)));
    journal->basedOnSnapshot = snapshot != nullptr;
    // The files are made on the journal's thread, as its first job: the key that starts a
    // journal never waits for the disk.
    Job create;
    create.kind = Job::Create;
    create.withText = snapshot != nullptr;
    if (snapshot) create.text = *snapshot;
    journal->jobs.push_back(std::move(create));
    // Counts work ever queued, not the length of the queue. It needs no mutex here because the
    // writer has not started yet.
    journal->queued = 1;
    // Without a snapshot the edits make sense only on the file's present bytes, so a copy of them
    // is wanted in case the file changes. The job comes after Create, which makes the folder.
    if (!snapshot && header.file.known && !header.path.empty()) {
        journal->jobs.push_back(Job{Job::CopyBase, false, {}});
        journal->queued = 2;
        journal->baseCopy = BaseCopy::Pending;
    }
    // Started last, once the jobs and counters are in place. The raw pointer holds because the
    // destructor joins the thread before the members go.
    journal->writer = std::thread([raw = journal.get()] { raw->Run(); });
    return journal;
}

// Runs on the writer's thread, without the mutex, as CurrentHeaderBytes takes it.
bool CRecoveryJournal::Create(const Job& job, std::string& error) {
    if (std::string why; !posix_file::MakePrivateFolders(folder, &why)) {
        error = "cannot make the folder " + folder + ": " + why;
        return false;
    }
    if (!MakeLock(error)) return false;
    std::string before;
    std::string after;
    std::string_view text;
    // Without a text the three pieces stay empty and the file holds the header alone. The text is
    // written from where it lies between `before` and `after`, not copied into one record.
    if (job.withText) {
        journal_format::SnapshotRecord(NowMs(), job.text.loneCrs, job.text.bytes, before, after);
        text = job.text.bytes;
    }
    // O_APPEND stays in force on the kept descriptor, so later edits land at the end.
    if (!WriteNewFile(path, O_EXCL | O_APPEND, {CurrentHeaderBytes(), before, text, after}, file,
                      error)) {
        file.Reset();
        ::unlink(path.c_str());
        return false;
    }
    posix_file::SyncFolder(folder);
    return true;
}

// Called by Create and by each snapshot; a lock already held is kept. The system drops an flock
// when its descriptor closes, also when the process is killed, which is how a later run sees that
// the journal was left behind.
bool CRecoveryJournal::MakeLock(std::string& error) {
    if (lock.Valid()) return true;
    // The lock comes before the journal: a journal without a held lock is one left behind.
    lock = UniqueFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    // LOCK_NB makes a lock held elsewhere an error at once instead of stalling the writer.
    if (!lock.Valid() || ::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
        error = "cannot make " + lockPath + ": " + ErrorText(errno);
        lock.Reset();
        return false;
    }
    return true;
}

// Jobs still queued are written before the thread ends, and the files stay on the disk. Discard is
// the way to end a journal and remove them.
CRecoveryJournal::~CRecoveryJournal() {
    {
        std::lock_guard<std::mutex> hold(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (writer.joinable()) writer.join();
}

// Edits that arrive while the writer gathers are joined into one Append job, yet each call raises
// `queued` by one. Three keys may thus make one job and add 3 to the count.
void CRecoveryJournal::Queue(std::string records) {
    editBytes += records.size();
    bool first;
    {
        std::lock_guard<std::mutex> hold(mutex);
        // Only the first record of a batch wakes the writer: it gathers the rest itself, and
        // a wake per key would cost every key a switch to its thread and back.
        first = jobs.empty();
        if (!jobs.empty() && jobs.back().kind == Job::Append)
            jobs.back().text.bytes.append(records);
        else
            jobs.push_back(Job{Job::Append, false, {std::move(records), {}}});
        ++queued;
    }
    if (first) wake.notify_one();
}

// The record is built before this returns, so `text` need only stay valid for the call.
void CRecoveryJournal::TextInserted(int line, int pos, std::string_view text,
                                    const std::vector<std::size_t>& loneCrs) {
    std::string records;
    journal_format::AppendInsert(records, NowMs(), line, pos, text, loneCrs);
    Queue(std::move(records));
}

void CRecoveryJournal::TextDeleted(int startLine, int startChar, int endLine, int endChar) {
    std::string records;
    journal_format::AppendDelete(records, NowMs(), startLine, startChar, endLine, endChar);
    Queue(std::move(records));
}

// The points keep their order and their x and y; ReplayJournal turns them back into CPoint.
void CRecoveryJournal::TextReplaced(const std::vector<CPoint>& at, int oldLength,
                                    std::string_view pieces, int pieceLength, bool repeated) {
    std::vector<journal_format::Point> points(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) points[i] = {at[i].x, at[i].y};
    std::string records;
    journal_format::AppendReplace(records, NowMs(), points, oldLength, pieces, pieceLength,
                                  repeated);
    Queue(std::move(records));
}

void CRecoveryJournal::Snapshot(JournalText text) {
    needsSnapshot = false;
    editBytes = 0;
    basedOnSnapshot = true;
    {
        // Stops at the first job that is not an Append: a waiting Create or CopyBase stays in the
        // queue. Create, Append becomes Create, Snapshot. `queued` is not lowered, so the target
        // of a Flush still holds.
        std::lock_guard<std::mutex> hold(mutex);
        // Edits still waiting are in the text: they need not be written first.
        while (!jobs.empty() && jobs.back().kind == Job::Append) jobs.pop_back();
        jobs.push_back(Job{Job::Snapshot, true, std::move(text)});
        ++queued;
    }
    wake.notify_one();
}

// Waits for what was queued up to now, not for later edits. With queued 7 and synced 4 it returns
// once a batch brings synced to 7, even if an eighth edit has come meanwhile.
bool CRecoveryJournal::Flush(std::string& error) {
    std::unique_lock<std::mutex> hold(mutex);
    const std::uint64_t target = queued;
    // Cuts short the writer's pause for gathering keys.
    flushWanted = true;
    wake.notify_one();
    done.wait(hold, [&] { return synced >= target || !writer.joinable(); });
    if (failed) error = failure;
    // `synced` also moves past a batch that failed, so reaching the target is not enough by
    // itself.
    return !failed && synced >= target;
}

// The flag is set first so that a long base copy stops at its next block. The files are removed
// after the join, when the writer can no longer make them again.
void CRecoveryJournal::Discard() {
    discarding = true;
    {
        std::lock_guard<std::mutex> hold(mutex);
        stopping = true;
        jobs.clear();
    }
    wake.notify_all();
    if (writer.joinable()) writer.join();
    file.Reset();
    ::unlink(path.c_str());
    ::unlink((folder + "/" + id + std::string(kNew)).c_str());
    ::unlink(basePath.c_str());
    ::unlink((folder + "/" + id + std::string(kBasePart)).c_str());
    ::unlink(lockPath.c_str());
    // Let go last: while the lock is held, another run cannot take the half-removed journal for an
    // orphan.
    lock.Reset();
}

// The present state, not a history: a snapshot that succeeds clears an earlier failure.
bool CRecoveryJournal::Failed() const {
    std::lock_guard<std::mutex> hold(mutex);
    return failed;
}

// Changes the header in memory. The file gets the new title the next time a header is written, by
// Create or a snapshot.
void CRecoveryJournal::SetTitle(std::string title) {
    std::lock_guard<std::mutex> hold(mutex);
    header.title = std::move(title);
}

// Locks because SetTitle may change the title while the writer works. Must not be called with the
// mutex held.
std::string CRecoveryJournal::CurrentHeaderBytes() const {
    std::lock_guard<std::mutex> hold(mutex);
    return HeaderBytes(header);
}

CRecoveryJournal::BaseCopy CRecoveryJournal::BaseCopyState() const {
    std::lock_guard<std::mutex> hold(mutex);
    return baseCopy;
}

// Copies into ".base.part" and renames it after the checks and the sync, so the ".base" name
// stands for a whole copy.
bool CRecoveryJournal::CopyBase() {
    // By now the path may name a pipe or a terminal: the open must neither hang on it nor make it
    // the controlling terminal.
    UniqueFd in(::open(header.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    // A different size already shows that the file has changed, before a byte is read.
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        std::uint64_t(st.st_size) != header.file.size)
        return false;
    const std::string part = folder + "/" + id + std::string(kBasePart);
    UniqueFd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.Valid()) return false;
    ContentHash hash;
    std::vector<char> buffer(std::size_t(1) << 20);
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = posix_file::ReadSome(in.Get(), buffer.data(), buffer.size());
        if (n < 0) ok = false;
        // When Discard breaks in, the block just read is not counted, so the total normally falls
        // short and the part file is removed below.
        if (n <= 0 || discarding) break;
        hash.Add(std::string_view(buffer.data(), std::size_t(n)));
        total += std::uint64_t(n);
        if (!posix_file::WriteAll(out.Get(), buffer.data(), std::size_t(n))) {
            ok = false;
            break;
        }
    }
    // Only a copy of the very bytes the edits were made on is of use.
    ok = ok && total == header.file.size && hash.Value() == header.file.checksum &&
         ::fdatasync(out.Get()) == 0 && ::rename(part.c_str(), basePath.c_str()) == 0;
    if (!ok) {
        ::unlink(part.c_str());
        return false;
    }
    posix_file::SyncFolder(folder);
    return true;
}

// The old journal stays in place until the new one is complete and synced, so a crash on the way
// leaves one or the other under the journal's name.
bool CRecoveryJournal::WriteSnapshot(const JournalText& text, std::string& error) {
    std::string before;
    std::string after;
    journal_format::SnapshotRecord(NowMs(), text.loneCrs, text.bytes, before, after);
    const std::string fresh = folder + "/" + id + std::string(kNew);
    UniqueFd out;
    // Also how a journal that could not be made is made after all.
    std::string why;
    if (!posix_file::MakePrivateFolders(folder, &why) || !MakeLock(error) ||
        !WriteNewFile(fresh, O_TRUNC | O_APPEND, {CurrentHeaderBytes(), before, text.bytes, after},
                      out, error)) {
        // MakeLock and WriteNewFile set `error` themselves; a folder failure leaves its reason in
        // `why`.
        if (error.empty()) error = "cannot make the folder " + folder + ": " + why;
        ::unlink(fresh.c_str());
        return false;
    }
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + fresh + ": " + ErrorText(errno);
        ::unlink(fresh.c_str());
        return false;
    }
    posix_file::SyncFolder(folder);
    // The descriptor follows the file through the rename, so later edits are appended to the new
    // journal. The old file's descriptor is closed here.
    file = std::move(out);
    // The text no longer stands on the file: its copy is not needed.
    ::unlink(basePath.c_str());
    return true;
}

// Each round takes the whole queue, works on it without the mutex, and then publishes the outcome.
// Editing goes on while the disk is busy.
void CRecoveryJournal::Run() {
    std::unique_lock<std::mutex> hold(mutex);
    for (;;) {
        // Stopping does not skip waiting jobs: the loop ends when the queue is empty.
        wake.wait(hold, [&] { return !jobs.empty() || stopping; });
        if (jobs.empty()) break;  // stopping, with nothing left
        // A moment to gather the keys of a burst of typing into one write and one sync.
        if (!stopping && !flushWanted)
            wake.wait_for(hold, std::chrono::milliseconds(options.gatherMs),
                          [&] { return stopping || flushWanted; });
        std::deque<Job> batch;
        batch.swap(jobs);
        // Read under the same hold as the swap, so it covers just the work in this batch and
        // before it.
        const std::uint64_t upTo = queued;
        // A failure carries over from batch to batch. Edits are then dropped, since records after
        // a gap would not fit the text on replay, until a snapshot puts the whole text down again.
        bool broken = failed;
        hold.unlock();

        std::string error;
        bool appended = false;
        for (const Job& job : batch) {
            if (job.kind == Job::Create) {
                broken = !Create(job, error);
            } else if (job.kind == Job::Snapshot) {
                broken = !WriteSnapshot(job.text, error);
                // WriteSnapshot has removed the base copy, so its state goes back to None.
                if (!broken) {
                    std::lock_guard<std::mutex> state(mutex);
                    baseCopy = BaseCopy::None;
                }
            } else if (job.kind == Job::CopyBase) {
                // Not a failure of the journal: its edits still stand on the file as it is.
                const bool copied = !broken && CopyBase();
                std::lock_guard<std::mutex> state(mutex);
                if (baseCopy == BaseCopy::Pending)
                    baseCopy = copied ? BaseCopy::Made : BaseCopy::Failed;
            } else if (!broken) {
                appended = true;
                const std::string& bytes = job.text.bytes;
                if (!posix_file::WriteAll(file.Get(), bytes.data(), bytes.size())) {
                    error = "cannot write " + path + ": " + ErrorText(errno);
                    broken = true;
                }
            }
        }
        // One sync serves the batch's appended edits. Create and WriteSnapshot sync the files they
        // write.
        if (appended && !broken && ::fdatasync(file.Get()) != 0) {
            error = "cannot write " + path + " to the disk: " + ErrorText(errno);
            broken = true;
        }

        hold.lock();
        // The callback hears of a change between working and failed, not of each further batch
        // that is dropped.
        const bool turned = broken != failed;
        failed = broken;
        if (broken && !error.empty()) failure = error;
        // Told before a waiting Flush returns, so that what it tells is in place by then.
        if (turned && options.changed) {
            // The mutex is free, so the callback may ask Failed(). It runs on the writer's thread,
            // so calling Flush() for the batch in hand would wait for itself.
            hold.unlock();
            options.changed(broken ? error : std::string());
            hold.lock();
        }
        // Moved on after a failure too, or a waiting Flush would not return.
        synced = upTo;
        flushWanted = false;
        done.notify_all();
    }
    // Jobs that Discard cleared count as dealt with.
    synced = queued;
    done.notify_all();
}

// Goes over the lines twice, first to reserve room. Two bytes a line allow for CR LF.
JournalText JournalTextOf(const CTextBuffer& buffer) {
    JournalText text;
    std::size_t size = 0;
    buffer.ForEachLine(0, buffer.LineCount(), [&](int, const CTextBuffer::TextLine& line) {
        size += std::size_t(line.length) + 2;
    });
    text.bytes.reserve(size);
    bool crBefore = false;  // the line before ended in a CR alone
    buffer.ForEachLine(0, buffer.LineCount(), [&](int, const CTextBuffer::TextLine& line) {
        // A lone CR followed by an empty line ending in LF gives the bytes CR LF, which would read
        // as one break. For "ab" CR, then an empty line with LF, the buffer holds 3 bytes here,
        // and 2, the place of the CR, is noted.
        if (crBefore && line.length == 0 && line.lineBreak == LineBreak::Lf)
            text.loneCrs.push_back(text.bytes.size() - 1);
        text.bytes.append(line.text, std::size_t(line.length));
        text.bytes.append(LineBreakBytes(line.lineBreak));
        crBefore = line.lineBreak == LineBreak::Cr;
    });
    return text;
}

std::vector<OrphanJournal> FindOrphanJournals(const std::string& folder) {
    std::vector<OrphanJournal> found;
    // Journals in a folder another user could change are not ours to trust, nor is a lock
    // to be made there.
    if (folder.empty() || !own_files::CheckFolder(folder).problem.empty()) return found;
    for (const std::string& name : posix_file::FolderEntries(folder)) {
        if (!EndsWith(name, kJournal)) continue;
        const std::string id = name.substr(0, name.size() - kJournal.size());
        OrphanJournal journal;
        journal.path = folder + "/" + name;
        journal.lockPath = folder + "/" + id + std::string(kLock);
        // The lock goes into the result and is shared by its copies, so no other run can take up
        // the same journal while one of them lives. A journal skipped further down lets it go
        // again.
        auto lock = std::make_shared<UniqueFd>(
            ::open(journal.lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!lock->Valid() || ::flock(lock->Get(), LOCK_EX | LOCK_NB) != 0) continue;  // in use
        journal.lock = std::move(lock);
        UniqueFd in(::open(journal.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string bytes;
        // What could be read is read back as far as its records are whole.
        posix_file::ReadToEnd(in.Get(), bytes, std::size_t(st.st_size));
        // A journal that cannot be parsed is left out of the list but stays on the disk.
        if (!journal_format::Parse(bytes, journal.contents)) continue;
        const std::string base = folder + "/" + id + std::string(kBase);
        // With a snapshot the edits do not need the file. lstat keeps a link from passing as the
        // copy.
        if (!journal.contents.hasSnapshot && ::lstat(base.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            journal.basePath = base;
        found.push_back(std::move(journal));
    }
    // The journal edited longest ago comes first.
    std::sort(found.begin(), found.end(), [](const OrphanJournal& a, const OrphanJournal& b) {
        return a.contents.lastEditMs < b.contents.lastEditMs;
    });
    return found;
}

void RemoveJournal(const OrphanJournal& journal) {
    ::unlink(journal.path.c_str());
    // The path must end in ".journal": its 8 characters are cut off, so "/j/7.journal" gives
    // "/j/7". The journal itself goes first and the lock file last.
    const std::string stem = journal.path.substr(0, journal.path.size() - kJournal.size());
    ::unlink((stem + std::string(kNew)).c_str());
    ::unlink((stem + std::string(kBase)).c_str());
    ::unlink((stem + std::string(kBasePart)).c_str());
    ::unlink(journal.lockPath.c_str());
}

// Each edit applies to the text the ones before it left, so order matters. On failure the buffer
// keeps the edits already applied.
bool ReplayJournal(const Contents& contents, CTextBuffer& buffer, std::string& error) {
    std::size_t index = 0;
    for (const Contents::Edit& edit : contents.edits) {
        ++index;
        // Stays false for a record type not handled below, which ends the replay as a misfit does.
        bool applied = false;
        if (edit.type == journal_format::RecordType::Insert) {
            Contents::Insert insert;
            applied = Contents::Decode(edit, insert) &&
                      buffer.ReplayInsert(insert.line, insert.pos, insert.text, insert.loneCrs);
        } else if (edit.type == journal_format::RecordType::Delete) {
            Contents::Delete range;
            applied =
                Contents::Decode(edit, range) &&
                buffer.ReplayDelete(range.startLine, range.startChar, range.endLine, range.endChar);
        } else if (edit.type == journal_format::RecordType::Replace) {
            Contents::Replace replace;
            if (Contents::Decode(edit, replace)) {
                std::vector<CPoint> at(replace.at.size());
                for (std::size_t i = 0; i < at.size(); ++i)
                    at[i] = CPoint(replace.at[i].x, replace.at[i].y);
                applied = buffer.ReplayReplace(at, replace.oldLength, replace.pieces,
                                               replace.pieceLength, replace.repeated);
            }
        }
        if (!applied) {
            error = "edit " + std::to_string(index) + " of the journal does not fit the text";
            return false;
        }
    }
    return true;
}

// `fileBytes` counts only when there is no snapshot, and must then be the bytes the edits were
// made on. `text` is left alone on failure.
bool RecoveredText(const Contents& contents, std::string_view fileBytes, std::string& text,
                   std::string& error) {
    CTextBuffer buffer;
    buffer.InitEmpty();
    if (contents.hasSnapshot) {
        // Inserted, not loaded, so that its lone CRs stay lines of their own as they were.
        if (!buffer.ReplayInsert(0, 0, contents.snapshot, contents.snapshotLoneCrs)) {
            error = "the journal's text is damaged";
            return false;
        }
    } else {
        buffer.LoadWholeText(nullptr, fileBytes);
    }
    if (!ReplayJournal(contents, buffer, error)) return false;
    text = buffer.GetWholeText();
    return true;
}
