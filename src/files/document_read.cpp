#include "files/document_read.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "editor/text/line_break.h"
#include "files/content_hash.h"
#include "files/posix_file.h"

using posix_file::ErrorText;
using posix_file::UniqueFd;

namespace {

std::string TooLarge(std::uint64_t size, std::uint64_t most) {
    return "it is larger than the editor can hold (" + std::to_string(size) + " bytes; at most " +
           std::to_string(most) + ")";
}

// Follows the text as its blocks arrive: refuses at the first NUL and keeps the number of
// lines (ended by CR LF, LF or CR) and the length of the line still open, so that a file too much
// for the buffer is turned away as soon as it shows.
class TextScan {
public:
    explicit TextScan(const ReadLimits& limits) : limits_(limits) {}

    // Checks data[from, data.size()), the block just read; earlier bytes were checked.
    bool Check(const std::string& data, std::size_t from, std::string& error) {
        const char* base = data.data();
        const std::size_t end = data.size();
        if (const void* nul = std::memchr(base + from, '\0', end - from)) {
            error = "it contains NUL bytes (the first at offset " +
                    std::to_string(static_cast<const char*>(nul) - base) +
                    "); it is not a text file";
            return false;
        }
        // While the text is too short to break a limit, its lines are not counted: the
        // count starts where the limits could first be reached, from the first byte not
        // yet counted.
        if (end <= limits_.maxLineBytes && end < limits_.maxLines) return true;
        return CountLines(data, counted_, error);
    }

private:
    bool CountLines(const std::string& data, std::size_t from, std::string& error) {
        const char* base = data.data();
        const std::size_t end = data.size();
        counted_ = end;
        std::size_t pos = from;
        if (lfMayFollow_ && pos < end) {
            // The block before ended in CR: an LF here belongs to that break.
            if (base[pos] == '\n') lineStart_ = ++pos;
            lfMayFollow_ = false;
        }
        LineBreakFinder finder(base + pos, base + end);
        for (;;) {
            LineBreak kind;
            const char* found = finder.Next(base + pos, kind);
            if (kind == LineBreak::None) break;
            const std::size_t at = std::size_t(found - base);
            if (!LineFits(at - lineStart_, error)) return false;
            if (++breaks_ + 1 > limits_.maxLines) {
                error = "it has more lines than the editor can hold (more than " +
                        std::to_string(limits_.maxLines) + ")";
                return false;
            }
            pos = at + LineBreakLength(kind);
            // A CR that ends the block may be the first half of a CR LF.
            if (kind == LineBreak::Cr && pos == end) lfMayFollow_ = true;
            lineStart_ = pos;
        }
        return LineFits(end - lineStart_, error);
    }

    bool LineFits(std::uint64_t length, std::string& error) const {
        if (length <= limits_.maxLineBytes) return true;
        error = "line " + std::to_string(breaks_ + 1) +
                " is longer than the editor can hold (more than " +
                std::to_string(limits_.maxLineBytes) + " bytes)";
        return false;
    }

    const ReadLimits& limits_;
    std::uint64_t breaks_ = 0;
    std::size_t lineStart_ = 0;
    bool lfMayFollow_ = false;
    std::size_t counted_ = 0;  // bytes whose lines are counted
};

// Opens the file for reading only if it is a regular file. The stat comes first so that
// nothing else is ever opened (opening a device can have effects of its own); O_NONBLOCK
// guards the window in which a pipe could take the file's place.
UniqueFd OpenRegular(const std::string& path, struct stat& st, std::string& error) {
    if (::stat(path.c_str(), &st) != 0) {
        error = ErrorText(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = posix_file::NotRegularReason(st.st_mode);
        return {};
    }
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
        error = ErrorText(errno);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = posix_file::NotRegularReason(st.st_mode);
        return {};
    }
    int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags != -1) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// The free blocks of memory the size of a large page (2 MiB of 4 KiB pages) or larger, as
// the kernel's page allocator lists them in /proc/buddyinfo: a large page is taken from
// them at once, with no memory to move first.
std::size_t FreeLargePages() {
    constexpr int kLargeOrder = 9;  // 2^9 pages of 4 KiB
    std::FILE* file = std::fopen("/proc/buddyinfo", "re");
    if (!file) return 0;
    std::size_t blocks = 0;
    char line[512];
    // "Node 0, zone   Normal   c0 c1 ... c10": the free blocks of 2^order pages, by order.
    while (std::fgets(line, sizeof line, file)) {
        const char* p = std::strstr(line, "zone");
        if (!p) continue;
        p += 4;
        while (*p == ' ') ++p;
        while (*p != '\0' && *p != ' ') ++p;  // the zone's name
        for (int order = 0; order < kLargeOrder + 16; ++order) {
            char* next = nullptr;
            const unsigned long long count = std::strtoull(p, &next, 10);
            if (next == p) break;
            p = next;
            if (order >= kLargeOrder) blocks += std::size_t(count) << (order - kLargeOrder);
        }
    }
    std::fclose(file);
    return blocks;
}

// Brings in the pages of a large text's new memory on another core while the read goes
// on: from the end backwards, until it meets the read, so that the read takes the page
// faults of the first part only and copies the rest into memory already there (a fault
// every 4 KiB costs more than the copy). MADV_POPULATE_WRITE never changes the bytes, so
// the two may overlap safely. Where the system has no such call or no thread is to be
// had, the read takes every fault itself. The whole large pages inside the memory ask to
// be large pages (a fault per 2 MiB instead of 512), but only while the system has free
// blocks for twice as many: a large page it would have to make by moving memory about
// could cost more than it saves.
class PageFaultAhead {
public:
    static constexpr std::size_t kStep = std::size_t(2) << 20;
    static constexpr std::size_t kFewLargePages = std::size_t(32) << 20;

    PageFaultAhead(char* base, std::size_t size) : base_(base), size_(size) {
        if (size < 4 * kStep) return;
        // A text of a few large pages takes their few faults in the read itself: the other
        // core is then free from the start for the lines found while the read goes on.
        if (size < kFewLargePages) {
            PreferLargePages();
            if (largeTo_ > largeFrom_) return;
        }
        try {
            worker_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
        }
    }
    ~PageFaultAhead() { Stop(); }
    PageFaultAhead(const PageFaultAhead&) = delete;
    PageFaultAhead& operator=(const PageFaultAhead&) = delete;

    // The read has reached `done` bytes.
    void ReadTo(std::size_t done) { read_.store(done, std::memory_order_relaxed); }
    // Before the memory moves or is freed.
    void Stop() {
        stop_.store(true, std::memory_order_relaxed);
        if (worker_.joinable()) worker_.join();
#ifdef MADV_NOHUGEPAGE
        // The pages brought in stay as they are; memory the allocator hands out here once the
        // text is gone takes small pages again, or a few bytes would hold 2 MiB each.
        if (largeTo_ > largeFrom_)
            ::madvise(reinterpret_cast<void*>(largeFrom_), largeTo_ - largeFrom_, MADV_NOHUGEPAGE);
#endif
        largeFrom_ = largeTo_ = 0;
    }

private:
    void Run() {
        const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(base_);
        // Whole pages only: the first may hold the allocation's own bookkeeping.
        const std::uintptr_t first = (start + page - 1) & ~(page - 1);
        std::uintptr_t top = (start + size_) & ~(page - 1);
        if (size_ >= kFewLargePages) PreferLargePages();
        while (top > first && !stop_.load(std::memory_order_relaxed)) {
            const std::uintptr_t from = top - first > kStep ? top - kStep : first;
            // What the read is about to reach is left to the read.
            if (from - start < read_.load(std::memory_order_relaxed) + 2 * kStep) break;
            if (::madvise(reinterpret_cast<void*>(from), top - from, MADV_POPULATE_WRITE) != 0)
                break;
            top = from;
        }
    }

    void PreferLargePages() {
#ifdef MADV_HUGEPAGE
        constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
        if (::sysconf(_SC_PAGESIZE) != 4096) return;
        const auto start = reinterpret_cast<std::uintptr_t>(base_);
        const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
        const std::uintptr_t to = (start + size_) & ~(kLargePage - 1);
        if (to <= from || FreeLargePages() < 2 * ((to - from) / kLargePage)) return;
        // Advice only: refused, the memory works as it is.
        if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) return;
        largeFrom_ = from;
        largeTo_ = to;
#endif
    }

    char* base_;
    std::size_t size_;
    std::atomic<std::size_t> read_{0};
    std::atomic<bool> stop_{false};
    // What asked for large pages, for Stop (set before the worker starts or by it).
    std::uintptr_t largeFrom_ = 0;
    std::uintptr_t largeTo_ = 0;
    std::thread worker_;
};

}  // namespace

ReadStatus ReadDocumentBytes(const std::string& path, std::string& bytes, std::string& error,
                             const ReadOptions& options) {
    const ReadLimits& limits = options.limits;
    struct stat st {};
    UniqueFd fd = OpenRegular(path, st, error);
    if (!fd.Valid()) return ReadStatus::Failed;

    const std::uint64_t size = st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
    if (size > limits.maxFileBytes) {
        error = TooLarge(size, limits.maxFileBytes);
        return ReadStatus::Failed;
    }

    std::string data;
    // Stopped before the text moves or is freed (declared after it: it goes first).
    std::optional<PageFaultAhead> faultAhead;
    // Whoever follows the text as it arrives lets go of it before it moves or is freed.
    struct LetGo {
        const ReadOptions& options;
        bool done = false;
        void Now() {
            if (!done && options.releasing) options.releasing();
            done = true;
        }
        ~LetGo() { Now(); }
    } letGo{options};
    try {
        // Room for the whole text once; blocks are read straight into it.
        data.reserve(std::size_t(size));
        faultAhead.emplace(data.data(), data.capacity());
        TextScan scan(limits);
        ContentHash hash;
        for (;;) {
            const std::size_t old = data.size();
            ssize_t n;
            if (data.capacity() > old) {
                const std::size_t block =
                    old == 0 ? std::max<std::size_t>(options.firstBlockBytes, 1) : kReadBlockBytes;
                const std::size_t want = std::min(data.capacity() - old, block);
                data.resize(old + want);  // within the room: no reallocation
                n = posix_file::ReadSome(fd.Get(), data.data() + old, want);
                data.resize(old + std::size_t(std::max<ssize_t>(n, 0)));
                faultAhead->ReadTo(data.size());
            } else {
                faultAhead->Stop();
                // All of the size seen at the start is in; a file that grew goes on here.
                char more[16 * 1024];
                n = posix_file::ReadSome(fd.Get(), more, sizeof more);
                if (n > 0) {
                    letGo.Now();  // the text moves as it grows
                    data.append(more, std::size_t(n));
                }
            }
            if (n < 0) {
                error = ErrorText(errno);
                return ReadStatus::Failed;
            }
            if (n == 0) break;
            if (data.size() > limits.maxFileBytes) {
                error = TooLarge(data.size(), limits.maxFileBytes);
                return ReadStatus::Failed;
            }
            if (!scan.Check(data, old, error)) return ReadStatus::Failed;
            if (options.identity) hash.Add(std::string_view(data).substr(old));
            if (options.received) options.received(data);
            if (options.progress &&
                !options.progress(data.size(), std::max<std::uint64_t>(size, data.size()))) {
                error = "cancelled";
                return ReadStatus::Cancelled;
            }
        }
        if (options.identity) {
            FileIdentity& identity = *options.identity;
            identity.known = true;
            identity.size = data.size();
            identity.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            identity.inode = std::uint64_t(st.st_ino);
            identity.device = std::uint64_t(st.st_dev);
            identity.checksum = hash.Value();
        }
    } catch (const std::bad_alloc&) {
        error = "there is not enough memory to open it (" + std::to_string(size) + " bytes)";
        return ReadStatus::Failed;
    } catch (const std::length_error&) {
        error = TooLarge(size, limits.maxFileBytes);
        return ReadStatus::Failed;
    }
    // A large text keeps its memory as it moves to `bytes`; a short one lives inside the
    // string and is copied, so whoever follows it lets go while the old copy is still there.
    faultAhead.reset();
    const char* const place = data.data();
    bytes = std::move(data);
    letGo.done = bytes.data() == place;
    return ReadStatus::Read;
}
