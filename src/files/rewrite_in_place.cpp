// Saving by rewriting the file itself, for the files a rename would change (hard links,
// another owner, a folder the user may not write): the old contents are first copied to
// the backup folder and synced, and a record naming the file and the copy is kept in the
// state folder until the new contents are synced, so that a failure puts the old contents
// back at once and a crash midway is finished or undone at the next start.
#include "files/rewrite_in_place.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "files/content_hash.h"
#include "files/interrupted_rewrite.h"
#include "files/posix_file.h"
#include "files/rewrite_record.h"
#include "files/save_plan.h"

using posix_file::Calls;
using posix_file::ErrorText;
using posix_file::UniqueFd;

namespace save_steps {
namespace {

constexpr std::size_t kRandomLength = 8;
constexpr std::string_view kNotChanged = "; the file was not changed";

// The backup and state folders hold copies of files other users may not read and names of
// the user's files, so they must be the user's own and private. `label` names the folder
// in messages ("backup folder").
UniqueFd OpenPrivateFolder(const std::string& folder, const char* label, std::string& error) {
    const std::string named = std::string(label) + " " + folder;
    if (folder.empty()) {
        error = std::string("there is no ") + label + " (HOME is not set)";
        return {};
    }
    // Refuses a folder that another user could change or that is theirs; other failures
    // are told by the open below.
    if (std::string why; !posix_file::MakePrivateFolders(folder, &why) && errno == EPERM) {
        error = "cannot use the " + named + ": " + why;
        return {};
    }
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
        error = "cannot use the " + named + ": " + ErrorText(errno);
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        error = "cannot use the " + named + ": it belongs to another user";
        return {};
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.Get(), 0700) != 0) {
        error = "cannot make the " + named + " private: " + ErrorText(errno);
        return {};
    }
    return fd;
}

// The record of a rewrite (see RewriteRecord), locked for as long as its save runs so that
// a recovery in another process leaves it alone.
class RecordFile {
public:
    explicit RecordFile(const Calls& calls) : calls_(calls) {}

    // Written whole and synced under a passing name, then renamed into place.
    bool Write(const std::string& folder, const RewriteRecord& record, std::string& error) {
        UniqueFd dir = OpenPrivateFolder(folder, "state folder", error);
        if (!dir.Valid()) return false;
        const std::string path =
            folder + "/" + RecordName(record.path, posix_file::RandomSuffix(kRandomLength));
        const std::string pending = path + ".new";
        fd_ = UniqueFd(
            ::open(pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd_.Valid()) return Fail(folder, errno, error);
        ::flock(fd_.Get(), LOCK_EX);
        encoded_ = EncodeRewriteRecord(record);
        if (!posix_file::WriteAll(fd_.Get(), encoded_.data(), encoded_.size(), calls_) ||
            calls_.fdatasync(fd_.Get()) != 0 || calls_.rename(pending.c_str(), path.c_str()) != 0) {
            const int err = errno;
            // A rename that failed after all leaves the record under its own name.
            ::unlink(pending.c_str());
            ::unlink(path.c_str());
            fd_.Reset();
            return Fail(folder, err, error);
        }
        path_ = path;
        folder_ = folder;
        if (calls_.fsync(dir.Get()) != 0) {
            const int err = errno;
            Remove();
            return Fail(folder, err, error);
        }
        return true;
    }

    // Once the copy is whole: from here on the file may change.
    bool MarkCopyComplete(std::string& error) {
        const std::string mark = CopyCompleteMark(encoded_);
        if (!posix_file::WriteAllAt(fd_.Get(), mark.data(), mark.size(), encoded_.size(), calls_) ||
            calls_.fdatasync(fd_.Get()) != 0)
            return Fail(folder_, errno, error);
        return true;
    }

    // False when the record is still there.
    bool Remove() {
        if (path_.empty()) return true;
        if (calls_.unlink(path_.c_str()) != 0) return false;
        path_.clear();
        posix_file::SyncFolder(folder_, calls_);
        return true;
    }

private:
    static bool Fail(const std::string& folder, int err, std::string& error) {
        error = "cannot keep a record of the save in " + folder + ": " + ErrorText(err);
        return false;
    }

    const Calls& calls_;
    UniqueFd fd_;
    std::string encoded_;
    std::string folder_;
    std::string path_;
};

// A synced copy of the file's old contents, removed once the new contents are safe.
class BackupCopy {
public:
    explicit BackupCopy(const Calls& calls) : calls_(calls) {}

    // The copy's name, chosen before the record that names it is written.
    bool Choose(const std::string& folder, const std::string& file, std::string& error) {
        dir_ = OpenPrivateFolder(folder, "backup folder", error);
        if (!dir_.Valid()) return false;
        name_ = CopyName(file, posix_file::RandomSuffix(kRandomLength));
        path_ = folder + "/" + name_;
        return true;
    }

    const std::string& Path() const { return path_; }

    // Copies what `source` (the file at `sourcePath`) holds into the new file (mode 0600).
    bool Make(int source, const std::string& sourcePath, std::string& error) {
        UniqueFd copy(::openat(dir_.Get(), name_.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!copy.Valid()) return Fail(errno, error);
        made_ = true;
        std::vector<char> buffer(kWriteBlockBytes);
        for (;;) {
            ssize_t n = posix_file::ReadSome(source, buffer.data(), buffer.size(), calls_);
            if (n == 0) break;
            if (n < 0) {
                error = "cannot read " + sourcePath + " to keep a copy of it: " + ErrorText(errno);
                return false;
            }
            if (!posix_file::WriteAll(copy.Get(), buffer.data(), std::size_t(n), calls_))
                return Fail(errno, error);
        }
        if (calls_.fsync(copy.Get()) != 0 || calls_.fsync(dir_.Get()) != 0)
            return Fail(errno, error);
        return true;
    }

    bool Remove() {
        if (!made_) return true;
        if (calls_.unlink(path_.c_str()) != 0) return false;
        made_ = false;
        return true;
    }

private:
    bool Fail(int err, std::string& error) {
        error = "cannot make the backup copy " + path_ + ": " + ErrorText(err);
        return false;
    }

    const Calls& calls_;
    UniqueFd dir_;
    std::string name_;
    std::string path_;
    bool made_ = false;
};

// Opens the very file the save looked at, refusing whatever took its place meanwhile.
UniqueFd OpenSameFile(const Target& target, int access, std::string& error) {
    UniqueFd fd(
        ::open(target.path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
        error = ErrorText(errno);
        return {};
    }
    if (st.st_dev != target.st.st_dev || st.st_ino != target.st.st_ino) {
        error = "another program replaced it during the save";
        return {};
    }
    int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags != -1) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Room for the new text beyond the old size, taken before the first byte changes, so that
// a full disk stops the save with the file as it was. False with errno set.
bool ReserveRoom(int fd, std::uint64_t oldSize, std::uint64_t newSize, const Calls& calls) {
    if (newSize <= oldSize) return true;
    if (calls.fallocate(fd, 0, off_t(oldSize), off_t(newSize - oldSize)) == 0) return true;
    if (errno != EOPNOTSUPP) return false;
    // No reservation on this file system: at least the free room must be enough.
    struct statvfs info {};
    if (calls.fstatvfs(fd, &info) != 0) return true;  // nothing known: the write will tell
    const std::uint64_t block = info.f_frsize ? info.f_frsize : info.f_bsize;
    const std::uint64_t needed = block ? (newSize - oldSize + block - 1) / block : 0;
    if (std::uint64_t(info.f_bavail) >= needed) return true;
    errno = ENOSPC;
    return false;
}

}  // namespace

bool RewriteInPlace(const Target& target, const SaveText& text, const SaveOptions& options,
                    std::string& error) {
    const Calls& calls = CallsOf(options);
    UniqueFd out = OpenSameFile(target, O_WRONLY, error);
    if (!out.Valid()) return false;
    UniqueFd in = OpenSameFile(target, O_RDONLY, error);
    if (!in.Valid()) {
        error = "cannot read the old contents to keep a copy: " + error;
        return false;
    }
    struct stat now {};
    if (::fstat(in.Get(), &now) != 0) {
        error = ErrorText(errno);
        return false;
    }

    // The new text's length and checksum, for the record, in a pass of its own.
    RewriteRecord fields;
    fields.path = target.path;
    fields.device = std::uint64_t(now.st_dev);
    fields.inode = std::uint64_t(now.st_ino);
    fields.oldSize = std::uint64_t(now.st_size);
    {
        ContentHash hash;
        text([&](std::string_view piece) {
            hash.Add(piece);
            fields.newSize += piece.size();
            return true;
        });
        fields.newChecksum = hash.Value();
    }

    BackupCopy backup(calls);
    if (!backup.Choose(BackupFolderOf(options), target.path, error)) return false;
    fields.copy = backup.Path();
    RecordFile record(calls);
    if (!record.Write(StateFolderOf(options), fields, error)) {
        error += kNotChanged;
        return false;
    }
    Checkpoint(options);
    const auto notChanged = [&] {
        error += kNotChanged;
        if (record.Remove()) backup.Remove();
        return false;
    };
    if (!backup.Make(in.Get(), target.path, error)) return notChanged();
    Checkpoint(options);
    if (!record.MarkCopyComplete(error)) return notChanged();
    Checkpoint(options);

    // From here on a failure puts the old contents back before it is told.
    const auto putBack = [&](std::string reason) {
        std::string why;
        if (PutBackOldContents(out.Get(), backup.Path(), fields.oldSize, calls, why)) {
            error = reason + "; its old contents were put back";
            if (record.Remove()) backup.Remove();
        } else {
            error = reason + "; its old contents are kept in " + backup.Path() +
                    " and will be put back when Tagvane starts (" + why + ")";
        }
        return false;
    };
    if (!ReserveRoom(out.Get(), fields.oldSize, fields.newSize, calls)) {
        const int err = errno;
        const std::string reason =
            err == ENOSPC || err == EDQUOT
                ? "there is not enough room for the new text (" + ErrorText(err) + ")"
                : "cannot make room for the new text in " + target.path + ": " + ErrorText(err);
        // A reservation that failed may still have lengthened the file.
        struct stat st {};
        if (::fstat(out.Get(), &st) == 0 && std::uint64_t(st.st_size) == fields.oldSize) {
            error = reason;
            return notChanged();
        }
        return putBack(reason);
    }
    Checkpoint(options);

    // Written over the old bytes and then cut to length, rather than emptied first: where
    // the new text is not longer, no new room is needed on a nearly full disk.
    std::uint64_t written = 0;
    if (!WriteBlocks(out.Get(), text, options, written))
        return putBack("cannot write " + target.path + ": " + ErrorText(errno));
    if (written != fields.newSize) return putBack("the text changed while it was saved");
    if (calls.ftruncate(out.Get(), off_t(written)) != 0)
        return putBack("cannot cut " + target.path + " to its new length: " + ErrorText(errno));
    Checkpoint(options);
    if (calls.fsync(out.Get()) != 0)
        return putBack("cannot write " + target.path + " to the disk: " + ErrorText(errno));
    Checkpoint(options);
    // The copy goes first: a stop in between leaves a record whose file holds the new
    // text, which the next start finishes.
    backup.Remove();
    Checkpoint(options);
    record.Remove();
    return true;
}

}  // namespace save_steps
