// The save's decisions: which file a path names, whether it may be written, and whether it
// is replaced by a rename or rewritten in place.
#include "files/document_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "files/interrupted_rewrite.h"
#include "files/posix_file.h"
#include "files/replace_by_rename.h"
#include "files/rewrite_in_place.h"
#include "files/save_plan.h"

using posix_file::ErrorText;
using save_steps::kTemporaryPrefix;
using save_steps::kTemporarySuffixLength;
using save_steps::Target;

namespace {

bool ReadLink(const std::string& path, std::string& out) {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (std::size_t(n) < buffer.size()) {
            buffer.resize(std::size_t(n));
            out = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows symbolic links one by one to the name that holds the file, so that a link that
// points nowhere still tells where its file is to be created.
bool ResolveTarget(const std::string& path, Target& target, std::string& error) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = ErrorText(errno);
                return false;
            }
            target.exists = false;
        } else if (S_ISLNK(st.st_mode)) {
            std::string link;
            if (!ReadLink(current, link)) {
                error = ErrorText(errno);
                return false;
            }
            current =
                !link.empty() && link[0] == '/' ? link : posix_file::FolderOf(current) + "/" + link;
            continue;
        } else {
            target.exists = true;
            target.st = st;
        }
        target.path = current;
        target.folder = posix_file::FolderOf(current);
        return true;
    }
    error = ErrorText(ELOOP);
    return false;
}

enum class WriteAccess { Writable, ReadOnly, Unknown };

// Root passes access() for any file, so a file with no write bit at all counts as
// read-only too: its owner marked it so, and it is not replaced behind their back.
WriteAccess CheckWriteAccess(const Target& target, std::string& error) {
    if ((target.st.st_mode & 0222) == 0) {
        error = "it is read-only (no one may write to it)";
        return WriteAccess::ReadOnly;
    }
    if (::access(target.path.c_str(), W_OK) == 0) return WriteAccess::Writable;
    const int err = errno;
    error = "it is read-only (" + ErrorText(err) + ")";
    if (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY)
        return WriteAccess::ReadOnly;
    error = ErrorText(err);
    return WriteAccess::Unknown;
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The pid in one of our temporary names, exactly as TemporaryFileName makes them.
bool ParseTemporaryName(std::string_view name, pid_t& pid) {
    if (!name.starts_with(kTemporaryPrefix)) return false;
    name.remove_prefix(kTemporaryPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9 || name[0] == '0') return false;
    long value = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    const std::string_view suffix = name.substr(dash + 1);
    if (suffix.size() != kTemporarySuffixLength) return false;
    for (char c : suffix) {
        if (!IsAsciiAlnum(c)) return false;
    }
    pid = pid_t(value);
    return true;
}

// A save killed between naming its temporary file and the rename leaves the file behind;
// the next save into the folder removes it once its process is gone. Only our own regular
// files of exactly our pattern are touched.
void RemoveStaleTemporaries(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    const uid_t me = ::geteuid();
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        pid_t pid = 0;
        if (!ParseTemporaryName(entry->d_name, pid) || pid == self) continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
        if (posix_file::ProcessIsRunning(pid)) continue;
        ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

SaveStatus SaveDocumentBytes(const std::string& path, std::string_view bytes, std::string& error,
                             const SaveOptions& options) {
    return SaveDocumentText(
        path, [bytes](const std::function<bool(std::string_view)>& write) { return write(bytes); },
        error, options);
}

SaveStatus SaveDocumentText(const std::string& path, const SaveText& text, std::string& error,
                            const SaveOptions& options) {
    error.clear();
    Target target;
    if (!ResolveTarget(path, target, error)) return SaveStatus::Failed;
    RemoveStaleTemporaries(target.folder);

    const std::string stateFolder = save_steps::StateFolderOf(options);
    const auto saved = [&] {
        ForgetEarlierRewrites(stateFolder, save_steps::BackupFolderOf(options), target.path,
                              std::uint64_t(target.st.st_dev), std::uint64_t(target.st.st_ino));
        return SaveStatus::Saved;
    };
    if (!target.exists) {
        return save_steps::CreateNewFile(target, text, options, error) ? saved()
                                                                       : SaveStatus::Failed;
    }
    if (!S_ISREG(target.st.st_mode)) {
        error = posix_file::NotRegularReason(target.st.st_mode);
        return SaveStatus::Failed;
    }
    switch (CheckWriteAccess(target, error)) {
        case WriteAccess::ReadOnly:
            return SaveStatus::ReadOnly;
        case WriteAccess::Unknown:
            return SaveStatus::Failed;
        case WriteAccess::Writable:
            break;
    }
    error.clear();

    // An earlier rewrite of this file that was stopped midway is finished or undone first,
    // so that its copy is never taken for the contents this save replaces.
    if (!RecoverInterruptedRewrites(stateFolder, &target.path).empty() &&
        (::lstat(target.path.c_str(), &target.st) != 0 || !S_ISREG(target.st.st_mode))) {
        error = "another program replaced it during the save";
        return SaveStatus::Failed;
    }

    // A rename would split a hard link, and needs the folder's write permission.
    if (target.st.st_nlink == 1 && ::access(target.folder.c_str(), W_OK | X_OK) == 0) {
        switch (save_steps::ReplaceByRename(target, text, options, error)) {
            case save_steps::Replaced::Saved:
                return saved();
            case save_steps::Replaced::Failed:
                return SaveStatus::Failed;
            case save_steps::Replaced::Rewrite:
                error.clear();
                break;
        }
    }
    return save_steps::RewriteInPlace(target, text, options, error) ? saved() : SaveStatus::Failed;
}
