#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Small helpers over the POSIX file calls shared by document reading and saving.
namespace posix_file {

// Owns a file descriptor and closes it once.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset();

private:
    int fd_ = -1;
};

// The system calls a save makes, as a table, so that tests and the fuzzer can make any one
// of them fail, or write less than asked. A call through a pointer costs nothing beside
// the system call itself.
struct Calls {
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    ssize_t (*pwrite)(int fd, const void* data, std::size_t size, off_t offset);
    ssize_t (*read)(int fd, void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*fdatasync)(int fd);
    int (*fallocate)(int fd, int mode, off_t offset, off_t size);
    int (*fstatvfs)(int fd, struct statvfs* info);
    int (*ftruncate)(int fd, off_t size);
    int (*syncFileRange)(int fd, off_t offset, off_t size, unsigned flags);
    int (*rename)(const char* from, const char* to);
    int (*renameat2)(int fromFolder, const char* from, int toFolder, const char* to,
                     unsigned flags);
    int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    int (*unlink)(const char* path);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*fchmod)(int fd, mode_t mode);
    int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size, int flags);
};

// The real system calls.
const Calls& RealCalls();

// The system's text for an errno value ("Permission denied").
std::string ErrorText(int err);

// Why a file of this kind is refused: "it is a folder", "it is a named pipe (FIFO), not a
// regular file", ...
std::string NotRegularReason(mode_t mode);

// Writes all of `data`, going on after short writes and interrupted calls. On failure
// returns false with errno set.
bool WriteAll(int fd, const char* data, std::size_t size, const Calls& calls = RealCalls());

// WriteAll at an offset of the file, leaving its file offset alone.
bool WriteAllAt(int fd, const char* data, std::size_t size, std::uint64_t offset,
                const Calls& calls = RealCalls());

// One read(), retried when interrupted; the result is read()'s.
ssize_t ReadSome(int fd, char* data, std::size_t size, const Calls& calls = RealCalls());

// Reads `fd` from where it stands to its end into `bytes`. False, with what was read so far
// in `bytes`, on a read error or once more than `most` bytes have come.
bool ReadToEnd(int fd, std::string& bytes, std::size_t most);

// Streams a large write to the disk as it goes, so that it holds little of the page cache
// and leaves less for the final fsync. StartWriteBack starts writing [offset, offset +
// size) out; FinishWriteBack waits until it is on the disk and lets its pages go. Both
// return false with errno set on a write error, which a later fsync may not report again;
// a file system that cannot do this is told by NotStreamable(errno).
bool StartWriteBack(int fd, std::uint64_t offset, std::uint64_t size,
                    const Calls& calls = RealCalls());
bool FinishWriteBack(int fd, std::uint64_t offset, std::uint64_t size,
                     const Calls& calls = RealCalls());
bool NotStreamable(int err);

// The folder part of a path ("." for a bare name) and the last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Makes a rename or a new name in `folder` durable. Best effort: some file systems refuse
// to sync a folder, and the data itself is already safe by then.
void SyncFolder(const std::string& folder, const Calls& calls = RealCalls());

// Makes the folder and any missing parent, each private to the user (0700) as it is made,
// only where the program may keep files of its own (own_files::CheckFolder: no link or
// folder of another user on the way, the folder the user's own). False with errno set when
// the folder is not there or not the program's to use (EPERM); `problem` then says why.
bool MakePrivateFolders(const std::string& folder, std::string* problem = nullptr);

// The names in a folder, "." and ".." included; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// The program's folder of one kind for this user: `$VARIABLE/tagvane` when the variable
// holds an absolute path, else `<home>/<underHome>/tagvane` (HOME, or the user's entry when
// HOME is not set). Empty when there is no home.
std::string UserFolder(const char* variable, const std::string& underHome);

// Whether a process of this number exists (also one of another user).
bool ProcessIsRunning(long pid);

// `count` characters from [0-9A-Za-z], from the system's random source.
std::string RandomSuffix(std::size_t count);

}  // namespace posix_file
