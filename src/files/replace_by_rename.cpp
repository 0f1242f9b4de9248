// Saving through a complete new file: a new document is linked into place, an existing
// file is replaced by a rename once the new file carries everything the old one had.
#include "files/replace_by_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/posix_file.h"
#include "files/save_plan.h"

using posix_file::Calls;
using posix_file::ErrorText;
using posix_file::UniqueFd;

namespace save_steps {
namespace {

constexpr int kNameTries = 100;

std::string NewTemporaryPath(const std::string& folder) {
    return folder + "/" +
           TemporaryFileName(::getpid(), posix_file::RandomSuffix(kTemporarySuffixLength));
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A temporary file in the target's folder. Unnamed (O_TMPFILE) where the file system
// allows, so that a process killed while writing it leaves nothing behind; it gets a
// short name of our pattern only for the moment before the rename. Named from the start
// otherwise. A name it still holds is removed with it.
class TemporaryFile {
public:
    explicit TemporaryFile(const Calls& calls) : calls_(calls) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    // `mode` goes through the umask and the folder's default ACL, as for any new file.
    bool Create(const std::string& folder, mode_t mode, bool named, std::string& error) {
        folder_ = folder;
        if (!named) {
            fd_ = UniqueFd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            // Linking it later needs /proc (or a privilege): without it, use a name.
            if (fd_.Valid() && ::access(ProcPath(fd_.Get()).c_str(), F_OK) == 0) return true;
            if (!fd_.Valid() && (errno == EACCES || errno == ENOENT || errno == EROFS)) {
                error = ErrorText(errno);
                return false;
            }
            fd_.Reset();
        }
        for (int tries = 0; tries < kNameTries; ++tries) {
            std::string path = NewTemporaryPath(folder);
            fd_ = UniqueFd(
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd_.Valid()) {
                path_ = std::move(path);
                return true;
            }
            if (errno != EEXIST) break;
        }
        error = ErrorText(errno);
        return false;
    }

    int Fd() const { return fd_.Get(); }
    const std::string& Path() const { return path_; }

    // Gives an unnamed file a name of our pattern; a named one keeps its own.
    bool GiveName() {
        if (!path_.empty()) return true;
        for (int tries = 0; tries < kNameTries; ++tries) {
            std::string path = NewTemporaryPath(folder_);
            // A link reported failed may have been made all the same: then it is ours.
            if (LinkUnnamed(path) || IsAt(path)) {
                path_ = std::move(path);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    // Puts the file at `path`, where nothing may be yet: a file that appeared there
    // meanwhile is never overwritten.
    bool LinkAs(const std::string& path, std::string& error) {
        bool linked;
        if (path_.empty()) {
            linked = LinkUnnamed(path);
        } else {
            linked = calls_.renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(),
                                      RENAME_NOREPLACE) == 0;
            if (!linked && (errno == EINVAL || errno == ENOSYS))
                linked = calls_.linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), 0) == 0;
            else if (linked)
                path_.clear();
        }
        if (!linked) {
            const int err = errno;
            // A link reported failed that was made all the same (as NFS may) is a save.
            if (IsAt(path)) {
                if (!path_.empty()) ::unlink(path_.c_str());
                path_.clear();
                error = "the system reported an error once the file was in place (" +
                        ErrorText(err) + "); it holds the new text";
                return true;
            }
            error = "cannot create " + path + ": " + ErrorText(err);
        }
        return linked;
    }

    // Whether `path` names this very file.
    bool IsAt(const std::string& path) const {
        struct stat mine {
        }, there{};
        return ::fstat(fd_.Get(), &mine) == 0 && ::lstat(path.c_str(), &there) == 0 &&
               mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
    }

    // After a rename the name is the target's; nothing is left to remove.
    void Renamed() { path_.clear(); }

private:
    bool LinkUnnamed(const std::string& path) {
        if (calls_.linkat(AT_FDCWD, ProcPath(fd_.Get()).c_str(), AT_FDCWD, path.c_str(),
                          AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST) return false;
        const int first = errno;
        if (calls_.linkat(fd_.Get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
        // The first try may have made the name after all: its error is the one to tell.
        if (errno == EEXIST) errno = first;
        return false;
    }

    const Calls& calls_;
    UniqueFd fd_;
    std::string folder_;
    std::string path_;
};

// Lists the names of extended attributes through `list` (an llistxattr or flistxattr).
// A file system without them has none.
template <typename List>
bool AttributeNames(List list, std::vector<std::string>& names) {
    names.clear();
    for (;;) {
        ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        std::string buffer(std::size_t(size), '\0');
        ssize_t got = size == 0 ? 0 : list(buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == ERANGE) continue;  // more came meanwhile
            return false;
        }
        for (std::size_t start = 0; start < std::size_t(got);) {
            std::size_t end = buffer.find('\0', start);
            if (end == std::string::npos) end = std::size_t(got);
            if (end > start) names.push_back(buffer.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }
}

bool AttributeValue(const std::string& path, const std::string& name, std::string& value) {
    for (;;) {
        ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.assign(std::size_t(size), '\0');
        ssize_t got =
            size == 0 ? 0 : ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(std::size_t(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// Makes the new file's extended attributes those of the old: POSIX ACLs are the
// system.posix_acl_* attributes, so they come along. Attributes the new file got on its
// own (an ACL inherited from the folder's default ACL) are removed.
bool CopyAttributes(const std::string& from, int to, const Calls& calls) {
    std::vector<std::string> old, fresh;
    if (!AttributeNames(
            [&](char* list, std::size_t size) { return ::llistxattr(from.c_str(), list, size); },
            old) ||
        !AttributeNames([&](char* list, std::size_t size) { return ::flistxattr(to, list, size); },
                        fresh))
        return false;
    for (const std::string& name : fresh) {
        if (std::find(old.begin(), old.end(), name) == old.end() &&
            ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA)
            return false;
    }
    std::string value;
    for (const std::string& name : old) {
        if (!AttributeValue(from, name, value)) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        if (calls.fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    return true;
}

// Owner first: a change of owner clears the setuid and setgid bits and file capabilities,
// which the attributes and the mode then set again. The result is checked, since the
// system may quietly drop a setgid bit it does not allow.
bool CarryOwnerModeAndAttributes(int fd, const Target& target, const Calls& calls) {
    const struct stat& old = target.st;
    if (calls.fchown(fd, old.st_uid, old.st_gid) != 0) return false;
    if (!CopyAttributes(target.path, fd, calls)) return false;
    if (calls.fchmod(fd, old.st_mode & 07777) != 0) return false;
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

// True when the name still holds the file the save started from.
bool StillTheSameFile(const Target& target) {
    struct stat now {};
    return ::lstat(target.path.c_str(), &now) == 0 && now.st_dev == target.st.st_dev &&
           now.st_ino == target.st.st_ino;
}

// Whether the file at `path` holds exactly the bytes of `text`.
bool HoldsText(const std::string& path, const SaveText& text) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) return false;
    std::vector<char> buffer;
    const bool same = text([&](std::string_view piece) {
        buffer.resize(piece.size());
        std::size_t got = 0;
        while (got < piece.size()) {
            const ssize_t n =
                posix_file::ReadSome(fd.Get(), buffer.data() + got, piece.size() - got);
            if (n <= 0) return false;
            got += std::size_t(n);
        }
        return piece == std::string_view(buffer.data(), piece.size());
    });
    char extra;
    return same && posix_file::ReadSome(fd.Get(), &extra, 1) == 0;
}

// Failures of the new file's own writes that a rewrite in place may avoid: it needs no
// second copy of the file on this disk.
bool RoomError(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

}  // namespace

Replaced ReplaceByRename(const Target& target, const SaveText& text, const SaveOptions& options,
                         std::string& error) {
    const Calls& calls = CallsOf(options);
    TemporaryFile temp(calls);
    std::string ignored;
    if (!temp.Create(target.folder, 0600, options.namedTemporary, ignored))
        return Replaced::Rewrite;
    std::uint64_t written = 0;
    if (!WriteBlocks(temp.Fd(), text, options, written)) {
        if (RoomError(errno)) return Replaced::Rewrite;
        error = "cannot write " + target.path + ": " + ErrorText(errno);
        return Replaced::Failed;
    }
    if (!CarryOwnerModeAndAttributes(temp.Fd(), target, calls)) return Replaced::Rewrite;
    Checkpoint(options);
    if (calls.fsync(temp.Fd()) != 0) {
        if (RoomError(errno)) return Replaced::Rewrite;
        error = "cannot write " + target.path + " to the disk: " + ErrorText(errno);
        return Replaced::Failed;
    }
    Checkpoint(options);
    if (!temp.GiveName()) return Replaced::Rewrite;
    Checkpoint(options);
    if (!StillTheSameFile(target)) return Replaced::Rewrite;
    if (calls.rename(temp.Path().c_str(), target.path.c_str()) != 0) {
        const int err = errno;
        // What the name holds now tells what the rename did, whatever it reported.
        if (temp.IsAt(target.path) || (!StillTheSameFile(target) && HoldsText(target.path, text))) {
            temp.Renamed();
            posix_file::SyncFolder(target.folder, calls);
            error = "the system reported an error once the file was in place (" + ErrorText(err) +
                    "); it holds the new text";
            return Replaced::Saved;
        }
        if (!StillTheSameFile(target)) {
            error = "another program replaced it during the save";
            return Replaced::Failed;
        }
        if (err == EACCES || err == EPERM || err == EBUSY) return Replaced::Rewrite;
        error = "cannot put the new version of " + target.path + " in place: " + ErrorText(err) +
                "; the file was not changed";
        return Replaced::Failed;
    }
    temp.Renamed();
    Checkpoint(options);
    posix_file::SyncFolder(target.folder, calls);
    return Replaced::Saved;
}

bool CreateNewFile(const Target& target, const SaveText& text, const SaveOptions& options,
                   std::string& error) {
    const Calls& calls = CallsOf(options);
    TemporaryFile temp(calls);
    if (!temp.Create(target.folder, 0666, options.namedTemporary, error)) return false;
    std::uint64_t written = 0;
    if (!WriteBlocks(temp.Fd(), text, options, written)) {
        error = "cannot write " + target.path + ": " + ErrorText(errno);
        return false;
    }
    if (calls.fsync(temp.Fd()) != 0) {
        error = "cannot write " + target.path + " to the disk: " + ErrorText(errno);
        return false;
    }
    Checkpoint(options);
    if (!temp.LinkAs(target.path, error)) return false;
    Checkpoint(options);
    posix_file::SyncFolder(target.folder, calls);
    return true;
}

}  // namespace save_steps
