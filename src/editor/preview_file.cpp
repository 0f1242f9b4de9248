#include "editor/preview_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace {

// The largest number that fits the four digits IsPreviewFileName accepts.
constexpr unsigned kLastNumber = 0xFFFF;

// Number 0x1A gives "TVP1A.htm". Even a full 32-bit number needs 3 + 8 + 4 characters and the
// terminator, just the 16 bytes of the buffer.
std::string NameFor(unsigned number) {
    char name[16];
    std::snprintf(name, sizeof name, "TVP%X.htm", number);
    return name;
}

// Where a search without a given start begins: the clock, so that numbers spread out, and
// a counter, so that several files made in one instant do not all start on the same name.
unsigned StartNumber() {
    static std::atomic<unsigned> calls{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // Unsigned overflow merely wraps here, and CreatePreviewFile reduces the sum to its range
    // anyway.
    return static_cast<unsigned>(ticks) + static_cast<unsigned>(::getpid()) * 7 + calls++ * 331;
}

}  // namespace

std::string CreatePreviewFile(const std::string& folder) {
    return CreatePreviewFile(folder, StartNumber());
}

std::string CreatePreviewFile(const std::string& folder, unsigned firstNumber) {
    std::string prefix = folder;
    // back() below needs a non-empty string, and adding '/' to an empty folder would name the
    // root.
    if (prefix.empty()) return {};
    if (prefix.back() != '/') prefix += '/';

    // Reduces a start of any size to 0..FFFF; 0x10000 becomes 0, which the loop turns into 1.
    unsigned number = firstNumber % (kLastNumber + 1);
    // FFFF tries visit each number from 1 to FFFF once, wherever the search starts.
    for (unsigned tries = 0; tries < kLastNumber; ++tries) {
        if (number == 0) number = 1;
        std::string path = prefix + NameFor(number);
        // O_EXCL refuses any existing name, a link included, even one that points nowhere.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // The empty file itself keeps the name taken, so the descriptor need not stay open;
        // WritePreviewFile opens the path again.
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another number; an error such as a missing folder would meet
        // the next one too.
        if (errno != EEXIST) return {};
        number = number == kLastNumber ? 1 : number + 1;
    }
    return {};
}

PreviewWrite WritePreviewFile(const std::string& path, std::string_view bytes) {
    // O_NONBLOCK: a pipe put in the file's place must not hang the program; it is turned
    // away below, as is anything else that is not a plain file.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? PreviewWrite::Missing : PreviewWrite::CannotOpen;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return PreviewWrite::CannotOpen;
    }

    PreviewWrite result = PreviewWrite::Written;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = PreviewWrite::Incomplete;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && errno != EINTR) result = PreviewWrite::Incomplete;
    return result;
}

void RemovePreviewFile(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}
