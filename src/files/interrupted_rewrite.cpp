/*
 * Settles saves in place that stopped midway, by comparing the file with the new text's size and
 * checksum and with the copy of the old text. A file that is already new or still old is left as
 * it is, and a mix is overwritten from the copy. In recovery a record's lock is taken before it is
 * read and held until it is settled. Removals and syncs are ordered so that a second stop leaves
 * something the next run can settle. A completed save goes through the same records to drop what
 * earlier saves of its file left.
 */
#include "files/interrupted_rewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "files/content_hash.h"
#include "files/rewrite_record.h"
#include "platform/own_files.h"

using posix_file::ErrorText;
using posix_file::UniqueFd;

namespace {

// One mebibyte per read, so comparing or restoring a large file takes a buffer or two of this size
// and not the whole file in memory.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;
// A record is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kMaxRecordBytes = std::size_t(1) << 18;

// The name must be longer than the tail, so one that is nothing but the suffix does not count.
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() > tail.size() && s.ends_with(tail);
}

// A save still running holds its record locked; a lock taken means its process is gone.
bool TryLock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

// A file over the limit gives false, and both callers then pass it over and leave it in place.
bool ReadRecordBytes(int fd, std::string& bytes) {
    return posix_file::ReadToEnd(fd, bytes, kMaxRecordBytes);
}

// Reads all of `fd` from its start, piece by piece.
template <typename Piece>
bool ReadAll(int fd, Piece piece) {
    std::vector<char> buffer(kBlockBytes);
    for (std::uint64_t offset = 0;;) {
        // pread leaves the descriptor's own position alone, so Recover can hash the file and later
        // compare the same descriptor with the copy, each time from the start.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        piece(std::string_view(buffer.data(), std::size_t(n)));
        offset += std::uint64_t(n);
    }
}

// False has two meanings, told apart by `error`: still empty, the file holds something else;
// filled, it could not be read. Recover tests `error` before going on, since a failed read must
// not lead to an overwrite.
bool HoldsNewText(int fd, const RewriteRecord& record, std::string& error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = ErrorText(errno);
        return false;
    }
    if (std::uint64_t(st.st_size) != record.newSize) return false;
    ContentHash hash;
    std::uint64_t size = 0;
    if (!ReadAll(fd, [&](std::string_view piece) {
            hash.Add(piece);
            size += piece.size();
        })) {
        error = ErrorText(errno);
        return false;
    }
    // The bytes are counted as well, because the file may have changed length between the fstat
    // and the last read.
    return size == record.newSize && hash.Value() == record.newChecksum;
}

// ReadAll supplies the pieces of `a`, and the callback reads the same range of `b` beside each. A
// read error on either side gives false. Two empty files are the same: no piece comes and `offset`
// stays 0.
bool SameBytes(int a, int b) {
    struct stat sa {
    }, sb{};
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
    std::vector<char> other(kBlockBytes);
    std::uint64_t offset = 0;
    bool same = true;
    const bool read = ReadAll(a, [&](std::string_view piece) {
        // ReadAll cannot be stopped by its callback, so after a difference the remaining pieces
        // are read and passed over.
        if (!same) return;
        std::size_t got = 0;
        // A read may return less than asked: for a piece of 1000 bytes and a first read of 600,
        // the next asks for 400 at `offset` + 600.
        while (got < piece.size()) {
            const ssize_t n =
                ::pread(b, other.data() + got, piece.size() - got, off_t(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                same = false;
                return;
            }
            got += std::size_t(n);
        }
        same = piece == std::string_view(other.data(), piece.size());
        offset += piece.size();
    });
    return read && same && offset == std::uint64_t(sa.st_size);
}

bool SameFile(const struct stat& st, const RewriteRecord& record) {
    // Device numbers may change from one mount to the next; the inode number does not.
    return S_ISREG(st.st_mode) && std::uint64_t(st.st_ino) == record.inode;
}

// Whether the record belongs to the file at `path` (by name, or by identity through any
// other name of it).
bool IsRecordOf(const RewriteRecord& record, const std::string& path, std::uint64_t device,
                std::uint64_t inode) {
    return record.path == path || (record.device == device && record.inode == inode);
}

// Whether the folder is one the program may keep its records and copies in.
bool Trusted(const std::string& folder) {
    return !folder.empty() && own_files::CheckFolder(folder).problem.empty();
}

class Recovery {
public:
    explicit Recovery(std::string folder) : folder_(std::move(folder)) {}

    // The outcome of one record, or nothing when it is not to be touched now.
    std::optional<RewriteOutcome> Recover(const std::string& name, const std::string* onlyPath) {
        const std::string recordPath = folder_ + "/" + name;
        // O_NOFOLLOW refuses a symbolic link under a record's name. The lock lasts as long as
        // `fd`, to the end of this method, so two programs that start together cannot settle the
        // record at the same time.
        UniqueFd fd(::open(recordPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.Valid() || !TryLock(fd.Get())) return std::nullopt;
        std::string bytes;
        if (!ReadRecordBytes(fd.Get(), bytes)) return std::nullopt;
        RewriteRecord record;
        if (!DecodeRewriteRecord(bytes, record)) {
            // Records appear under their name only once synced whole, so this is none.
            Forget(recordPath);
            return std::nullopt;
        }
        // The file may be reached through another name of it.
        std::string filePath = record.path;
        if (onlyPath && record.path != *onlyPath) {
            struct stat st {};
            if (::stat(onlyPath->c_str(), &st) != 0 ||
                !IsRecordOf(record, {}, std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)))
                return std::nullopt;
            // From here the file is opened by the name just matched, while the outcome keeps the
            // recorded one.
            filePath = *onlyPath;
        }

        // The kind starts as Untouched, so the branches that return without setting one report
        // that the file had not been changed.
        RewriteOutcome outcome;
        outcome.path = record.path;
        outcome.copy = record.copy;
        // The save stopped before the file's first byte changed.
        if (!record.copyComplete) {
            Forget(recordPath);
            ::unlink(record.copy.c_str());
            return outcome;
        }
        // O_NONBLOCK keeps the open from waiting if a named pipe now has this name. SameFile then
        // turns the pipe down, as it is not a regular file.
        UniqueFd file(
            ::open(filePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (!file.Valid() || ::fstat(file.Get(), &st) != 0) {
            // These three mean the name no longer leads to the file: nothing is there, it is a
            // symbolic link, or a part of the path is not a folder. Another error, such as EACCES,
            // may pass, so the record stays for a later try.
            if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) {
                return Failed(outcome, "cannot read it: " + ErrorText(errno));
            }
            st = {};
        }
        if (!file.Valid() || !SameFile(st, record)) {
            // Only the record goes; the copy stays because it may be the last place that holds the
            // old text.
            outcome.kind = RewriteOutcome::Kind::FileGone;
            Forget(recordPath);
            return outcome;
        }
        std::string error;
        if (HoldsNewText(file.Get(), record, error)) {
            // Done but perhaps not synced: it is now, and only then the copy goes.
            if (::fsync(file.Get()) != 0)
                return Failed(outcome, "cannot write it to the disk: " + ErrorText(errno));
            // The copy goes before the record here, the reverse of the other branches. A stop in
            // between leaves a record whose file still passes HoldsNewText, so the next run
            // finishes it without needing the copy.
            outcome.kind = RewriteOutcome::Kind::Finished;
            ::unlink(record.copy.c_str());
            Forget(recordPath);
            return outcome;
        }
        if (!error.empty()) return Failed(outcome, "cannot read it: " + error);

        UniqueFd copy(::open(record.copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat copySt {};
        if (!copy.Valid() || ::fstat(copy.Get(), &copySt) != 0 || !S_ISREG(copySt.st_mode) ||
            std::uint64_t(copySt.st_size) != record.oldSize) {
            // errno counts only if the open failed. ENOENT means the copy is gone; other open
            // errors keep the record for a later try. A copy of the wrong kind or length goes on
            // to CopyMissing.
            if (!copy.Valid() && errno != ENOENT)
                return Failed(outcome,
                              "cannot read the copy of its old contents: " + ErrorText(errno));
            outcome.kind = RewriteOutcome::Kind::CopyMissing;
            Forget(recordPath);
            return outcome;
        }
        // Without this test an unchanged file would be written again for nothing and reported as
        // Restored.
        if (SameBytes(file.Get(), copy.Get())) {
            Forget(recordPath);
            ::unlink(record.copy.c_str());
            return outcome;
        }
        // The name is opened a second time, now for writing, so the inode is checked again in case
        // another file took the name meanwhile. There is no O_TRUNC: the file is cut to length
        // only after the old contents are in.
        UniqueFd out(::open(filePath.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!out.Valid() || ::fstat(out.Get(), &st) != 0 || !SameFile(st, record))
            return Failed(outcome, "cannot write it: " + ErrorText(errno));
        if (!PutBackOldContents(out.Get(), record.copy, record.oldSize, posix_file::RealCalls(),
                                error))
            return Failed(outcome, error);
        outcome.kind = RewriteOutcome::Kind::Restored;
        // The record goes first: a stop in between leaves a stray copy, never a record
        // without its copy.
        Forget(recordPath);
        ::unlink(record.copy.c_str());
        return outcome;
    }

private:
    // The folder is synced so that a settled record does not come back after a power cut. Callers
    // that unlink the copy next rely on the record's removal having been synced first.
    void Forget(const std::string& recordPath) {
        if (::unlink(recordPath.c_str()) == 0) posix_file::SyncFolder(folder_);
    }

    // Takes the outcome by value, so the path and copy already filled in stay in the result. The
    // record is not touched, which leaves it for another try.
    static RewriteOutcome Failed(RewriteOutcome outcome, std::string error) {
        outcome.kind = RewriteOutcome::Kind::Failed;
        outcome.error = std::move(error);
        return outcome;
    }

    std::string folder_;
};

}  // namespace

std::string DefaultRewriteStateFolder() {
    const std::string folder = posix_file::UserFolder("XDG_STATE_HOME", ".local/state");
    return folder.empty() ? folder : folder + "/rewrites";
}

std::vector<RewriteOutcome> RecoverInterruptedRewrites(const std::string& stateFolder,
                                                       const std::string* onlyPath) {
    std::vector<RewriteOutcome> outcomes;
    // A record names a file to write and a copy to write it from: one in a folder that
    // another user could change would let them choose both.
    if (!Trusted(stateFolder)) return outcomes;
    Recovery recovery(stateFolder);
    // The names are all collected before the loop starts, so removing records on the way does not
    // disturb the listing.
    for (const std::string& name : posix_file::FolderEntries(stateFolder)) {
        if (EndsWith(name, kPendingRecordSuffix)) {
            // A record being written when its save stopped: the file was not touched.
            const std::string path = stateFolder + "/" + name;
            UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            // This happens whatever `onlyPath` says, since a pending record is not decoded to
            // learn which file it is for.
            if (fd.Valid() && TryLock(fd.Get())) ::unlink(path.c_str());
        } else if (EndsWith(name, kRecordSuffix)) {
            if (auto outcome = recovery.Recover(name, onlyPath)) outcomes.push_back(*outcome);
        }
    }
    return outcomes;
}

// Works in three passes: list the copies bearing this path's tag, remove this file's records
// together with their copies, then remove the listed copies that no remaining record names.
void ForgetEarlierRewrites(const std::string& stateFolder, const std::string& backupFolder,
                           const std::string& path, std::uint64_t device, std::uint64_t inode) {
    // The copies first: a copy made after this look has its record already.
    const std::string tag = PathTag(path);
    std::vector<std::string> copies;
    if (Trusted(backupFolder)) {
        for (const std::string& name : posix_file::FolderEntries(backupFolder)) {
            if (CopyTag(name) == tag) copies.push_back(backupFolder + "/" + name);
        }
    }
    std::set<std::string> inUse;
    if (Trusted(stateFolder)) {
        for (const std::string& name : posix_file::FolderEntries(stateFolder)) {
            if (!EndsWith(name, kRecordSuffix)) continue;
            const std::string recordPath = stateFolder + "/" + name;
            UniqueFd fd(::open(recordPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            std::string bytes;
            RewriteRecord record;
            if (!fd.Valid() || !ReadRecordBytes(fd.Get(), bytes) ||
                !DecodeRewriteRecord(bytes, record))
                continue;
            // A record of this file that is still locked belongs to a running save; it falls
            // through to `inUse`, so that save keeps its copy.
            if (IsRecordOf(record, path, device, inode) && TryLock(fd.Get())) {
                if (::unlink(recordPath.c_str()) == 0) ::unlink(record.copy.c_str());
                continue;
            }
            // Readable records of other files land here too, so a copy they name is kept even if
            // it bears the same tag.
            inUse.insert(record.copy);
        }
    }
    const uid_t me = ::geteuid();
    for (const std::string& copy : copies) {
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link is left alone, as is a file owned by
        // another user.
        if (inUse.count(copy) || ::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != me)
            continue;
        ::unlink(copy.c_str());
    }
}

// The file is overwritten in place, so after a failure partway it may hold a mix. The caller must
// then keep the copy, and the record if there is one, as Recover does.
bool PutBackOldContents(int fd, const std::string& copyPath, std::uint64_t oldSize,
                        const posix_file::Calls& calls, std::string& error) {
    UniqueFd copy(::open(copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!copy.Valid() || ::fstat(copy.Get(), &st) != 0) {
        error = "cannot read " + copyPath + ": " + ErrorText(errno);
        return false;
    }
    // Tested before the first write, so a short copy is refused while the file is still as it was
    // found.
    if (std::uint64_t(st.st_size) != oldSize) {
        error = "the copy " + copyPath + " is not whole";
        return false;
    }
    std::vector<char> buffer(kBlockBytes);
    // Reading moves the copy's own position and writing uses `offset`; both advance by `n`. With
    // full reads, 2,500,000 bytes go out at 0, 1,048,576 and 2,097,152, the last piece being
    // 402,848 bytes.
    for (std::uint64_t offset = 0; offset < oldSize;) {
        const ssize_t n = posix_file::ReadSome(copy.Get(), buffer.data(), buffer.size(), calls);
        // A read of 0 here means the copy became shorter after the size test. errno is not set by
        // that, so EIO is reported.
        if (n <= 0) {
            error = "cannot read " + copyPath + ": " + ErrorText(n == 0 ? EIO : errno);
            return false;
        }
        if (!posix_file::WriteAllAt(fd, buffer.data(), std::size_t(n), offset, calls)) {
            error = "cannot write the old contents back: " + ErrorText(errno);
            return false;
        }
        offset += std::uint64_t(n);
    }
    // The interrupted text may have been longer: with 5000 bytes in the file and an old size of
    // 3000, the last 2000 would otherwise remain.
    if (calls.ftruncate(fd, off_t(oldSize)) != 0) {
        error = "cannot cut it back to its old length: " + ErrorText(errno);
        return false;
    }
    // Recover removes the record and the copy once this returns true, so the contents must have
    // reached the disk first.
    if (calls.fsync(fd) != 0) {
        error = "cannot write its old contents to the disk: " + ErrorText(errno);
        return false;
    }
    return true;
}
