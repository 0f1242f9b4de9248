/*
 * Thin helpers over the system calls for reading and saving files: they carry on after signals and
 * short transfers, control write-back, and find folders, processes and unused names. Several take
 * a table of calls and go through it, so a caller can pass another table than RealCalls. The write
 * helpers return false with errno set, which the caller should read before another call changes
 * it.
 */
#include "files/posix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/own_files.h"

namespace posix_file {

// With `fd_` at -1 a second Reset does nothing; closing the same number twice could close a
// descriptor opened elsewhere since.
void UniqueFd::Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

int SyncFileRange(int fd, off_t offset, off_t size, unsigned flags) {
    return ::sync_file_range(fd, offset, size, flags);
}

constexpr Calls kRealCalls = {
    .write = ::write,
    .pwrite = ::pwrite,
    .read = ::read,
    .fsync = ::fsync,
    .fdatasync = ::fdatasync,
    .fallocate = ::fallocate,
    .fstatvfs = ::fstatvfs,
    .ftruncate = ::ftruncate,
    .syncFileRange = SyncFileRange,
    .rename = ::rename,
    .renameat2 = ::renameat2,
    .linkat = ::linkat,
    .unlink = ::unlink,
    .fchown = ::fchown,
    .fchmod = ::fchmod,
    .fsetxattr = ::fsetxattr,
};

}  // namespace

const Calls& RealCalls() { return kRealCalls; }

// Reads from the descriptor's current position. Exactly `most` bytes is accepted and one more
// gives false, with `bytes` then holding only part of the data.
bool ReadToEnd(int fd, std::string& bytes, std::size_t most) {
    bytes.clear();
    // Room for the size the file has now, so that a large one is read in place.
    struct stat st {};
    // The size is only a hint for the reservation: if the file grows or fstat fails, the string
    // grows as needed.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(std::min<std::size_t>(std::size_t(st.st_size), most) + 1);
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = ReadSome(fd, block, sizeof block);
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(block, std::size_t(n));
        // Tested after each block, so at most one block of 64 KiB is held beyond the limit.
        if (bytes.size() > most) return false;
    }
}

// Starts writing the range's dirty pages without waiting for them. This does not cover the file's
// metadata, so it does not replace an fsync. A size of 0 means up to the end of the file, not
// nothing.
bool StartWriteBack(int fd, std::uint64_t offset, std::uint64_t size, const Calls& calls) {
    return calls.syncFileRange(fd, off_t(offset), off_t(size), SYNC_FILE_RANGE_WRITE) == 0;
}

bool FinishWriteBack(int fd, std::uint64_t offset, std::uint64_t size, const Calls& calls) {
    // The first flag waits for pages already on their way, the second sends those changed since,
    // and the third waits for these too.
    constexpr unsigned kWait =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (calls.syncFileRange(fd, off_t(offset), off_t(size), kWait) != 0) return false;
    // Clean pages only: dropping them loses nothing.
    ::posix_fadvise(fd, off_t(offset), off_t(size), POSIX_FADV_DONTNEED);
    return true;
}

// These errors say that the call is not supported here, unlike EIO or ENOSPC, which say that
// writing the data failed.
bool NotStreamable(int err) {
    return err == ENOSYS || err == EINVAL || err == ESPIPE || err == EOPNOTSUPP;
}

std::string ErrorText(int err) { return std::strerror(err); }

// Meant for modes that are not regular: a regular file's mode would come out as "a special file".
std::string NotRegularReason(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    const char* kind = "a special file";
    if (S_ISFIFO(mode))
        kind = "a named pipe (FIFO)";
    else if (S_ISCHR(mode))
        kind = "a character device";
    else if (S_ISBLK(mode))
        kind = "a block device";
    else if (S_ISSOCK(mode))
        kind = "a socket";
    else if (S_ISLNK(mode))
        kind = "a symbolic link";
    return std::string("it is ") + kind + ", not a regular file";
}

namespace {
// Calls `write(data, size, done)` until all of `data` is written, going on after short
// writes and interrupted calls.
template <typename Write>
bool WriteLoop(const char* data, std::size_t size, Write&& write) {
    std::size_t done = 0;
    // If 6 of 10 bytes are taken, the next call gets the remaining 4 with `done` at 6. A size of 0
    // succeeds without a call.
    while (done < size) {
        const ssize_t n = write(data + done, size - done, done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // A write that takes nothing would loop for ever; treat it as a full device.
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool WriteAll(int fd, const char* data, std::size_t size, const Calls& calls) {
    return WriteLoop(data, size, [&](const char* p, std::size_t n, std::size_t) {
        return calls.write(fd, p, n);
    });
}

bool WriteAllAt(int fd, const char* data, std::size_t size, std::uint64_t offset,
                const Calls& calls) {
    return WriteLoop(data, size, [&](const char* p, std::size_t n, std::size_t done) {
        // The position is worked out for each call: after a short write of 1000 bytes at 4096, the
        // rest goes to 5096.
        return calls.pwrite(fd, p, n, off_t(offset + done));
    });
}

// May return fewer bytes than asked, and 0 at the end of the file, so callers loop.
ssize_t ReadSome(int fd, char* data, std::size_t size, const Calls& calls) {
    for (;;) {
        ssize_t n = calls.read(fd, data, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d".
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A path that ends in a slash has an empty name.
std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A rename or removal is a change to the folder, so the folder must be synced for it to last
// through a power cut. Failures are not reported.
void SyncFolder(const std::string& folder, const Calls& calls) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) calls.fsync(fd.Get());
}

bool MakePrivateFolders(const std::string& folder, std::string* problem) {
    return own_files::MakeFolders(folder, 0700, problem);
}

// The names include "." and ".." and come in no set order. A folder that cannot be opened looks
// like an empty one.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// Relative values are passed over, as they would depend on the working directory. With the
// variable unset, HOME=/home/u and ".local/state" give /home/u/.local/state/tagvane.
std::string UserFolder(const char* variable, const std::string& underHome) {
    if (const char* set = std::getenv(variable); set && set[0] == '/')
        return std::string(set) + "/tagvane";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/')
        home = env;
    else if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
        home = user->pw_dir;
    return home.empty() ? std::string() : home + "/" + underHome + "/tagvane";
}

bool ProcessIsRunning(long pid) {
    // EPERM: it exists but belongs to someone else.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) return false;
    // A killed process whose parent has not reaped it yet still answers, but runs no more.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The last bracket is the one to find, since a command name may contain brackets: in "42 (a)
    // b) S 1" the state is two characters past it. A line without that shape counts as running.
    const auto end = line.rfind(')');  // the state follows the command name in brackets
    return end == std::string::npos || end + 2 >= line.size() ||
           (line[end + 2] != 'Z' && line[end + 2] != 'X');
}

std::string RandomSuffix(std::size_t count) {
    static constexpr char kChars[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string bytes(count, '\0');
    // GRND_NONBLOCK makes this fail instead of waiting when the kernel's random source is not
    // ready.
    ssize_t got = ::getrandom(bytes.data(), count, GRND_NONBLOCK);
    if (got != static_cast<ssize_t>(count)) {
        // No entropy yet (early boot): the clock and a counter still make clashes rare,
        // and every caller retries on a clash anyway.
        static std::atomic<unsigned long long> calls{0};
        unsigned long long seed = static_cast<unsigned long long>(
                                      std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                  (calls++ * 0x9E3779B97F4A7C15ull) ^
                                  static_cast<unsigned long long>(::getpid());
        for (char& c : bytes) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // The high bits are taken because the lowest bits of such a generator repeat after
            // short cycles.
            c = static_cast<char>(seed >> 33);
        }
    }
    // sizeof counts the closing zero, hence the 1 taken off, which leaves 62 characters. Bytes 0,
    // 62 and 248 all give '0'; the first 8 characters come up slightly more often, as 256 is 4 *
    // 62 + 8.
    for (char& c : bytes) c = kChars[static_cast<unsigned char>(c) % (sizeof kChars - 1)];
    return bytes;
}

}  // namespace posix_file
