// Saving by rewriting the file itself, for the files a rename would change (hard links,
// another owner, a folder the user may not write): the old contents are first copied to
// the backup folder and synced, so that a failure or a crash midway loses nothing.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "editor/document_save.h"
#include "editor/posix_file.h"
#include "editor/save_steps.h"

using posix_file::ErrorText;
using posix_file::UniqueFd;

namespace save_steps {
namespace {

constexpr std::size_t kBackupNamePart = 100;

std::string DefaultBackupFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/tagvane";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
        home = env;
    } else if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir) {
        home = user->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.cache/tagvane";
}

// The backup folder holds copies of files other users may not read, so it must be the
// user's own and private.
UniqueFd OpenBackupFolder(const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = "there is no folder for a backup copy (HOME is not set)";
        return {};
    }
    posix_file::MakePrivateFolders(folder);
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
        error = "cannot use the backup folder " + folder + ": " + ErrorText(errno);
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        error = "cannot use the backup folder " + folder + ": it belongs to another user";
        return {};
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.Get(), 0700) != 0) {
        error = "cannot make the backup folder " + folder + " private: " + ErrorText(errno);
        return {};
    }
    return fd;
}

// A synced copy of the file's old contents, removed once the new contents are safe.
class BackupCopy {
public:
    // Copies what `source` holds into a new file (mode 0600) in `folder`.
    bool Make(int source, const std::string& name, const std::string& folder, std::string& error) {
        UniqueFd dir = OpenBackupFolder(folder, error);
        if (!dir.Valid()) return false;
        UniqueFd copy;
        std::string file;
        for (int tries = 0; tries < 100 && !copy.Valid(); ++tries) {
            file = name.substr(0, kBackupNamePart) + "." + posix_file::RandomSuffix(6) + ".bak";
            copy = UniqueFd(::openat(dir.Get(), file.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!copy.Valid() && errno != EEXIST) break;
        }
        if (!copy.Valid()) {
            error = "cannot make a backup copy in " + folder + ": " + ErrorText(errno);
            return false;
        }
        path_ = folder + "/" + file;
        std::vector<char> buffer(kWriteBlockBytes);
        for (;;) {
            ssize_t n = posix_file::ReadSome(source, buffer.data(), buffer.size());
            if (n == 0) break;
            if (n < 0 || !posix_file::WriteAll(copy.Get(), buffer.data(), std::size_t(n))) {
                return Abandon("cannot make a backup copy in " + folder + ": " + ErrorText(errno),
                               error);
            }
        }
        if (::fsync(copy.Get()) != 0)
            return Abandon("cannot make a backup copy in " + folder + ": " + ErrorText(errno),
                           error);
        ::fsync(dir.Get());
        return true;
    }

    const std::string& Path() const { return path_; }

    void Remove() {
        ::unlink(path_.c_str());
        path_.clear();
    }

private:
    // An incomplete copy is no copy: it goes, and the save stops before touching the file.
    bool Abandon(std::string reason, std::string& error) {
        Remove();
        error = std::move(reason);
        return false;
    }

    std::string path_;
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

}  // namespace

bool RewriteInPlace(const Target& target, const SaveText& text, const SaveOptions& options,
                    std::string& error) {
    UniqueFd out = OpenSameFile(target, O_WRONLY, error);
    if (!out.Valid()) return false;
    BackupCopy backup;
    {
        UniqueFd in = OpenSameFile(target, O_RDONLY, error);
        if (!in.Valid()) {
            error = "cannot read the old contents to keep a copy: " + error;
            return false;
        }
        const std::string folder =
            options.backupFolder.empty() ? DefaultBackupFolder() : options.backupFolder;
        if (!backup.Make(in.Get(), posix_file::NameOf(target.path), folder, error)) return false;
    }
    Checkpoint(options);

    auto keepBackup = [&](int err) {
        error = ErrorText(err) + "; the old contents are kept in " + backup.Path();
        return false;
    };
    // Written over the old bytes and then cut to length, rather than emptied first: where
    // the new text is not longer, no new room is needed on a nearly full disk.
    std::uint64_t written = 0;
    if (!WriteBlocks(out.Get(), text, options, written)) return keepBackup(errno);
    if (::ftruncate(out.Get(), off_t(written)) != 0) return keepBackup(errno);
    Checkpoint(options);
    if (::fsync(out.Get()) != 0) return keepBackup(errno);
    Checkpoint(options);
    backup.Remove();
    return true;
}

}  // namespace save_steps
