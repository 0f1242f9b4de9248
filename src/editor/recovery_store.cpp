/*
 * Keeps unsaved texts as pairs of files in one folder: a ".text" file with the content and an
 * ".info" file with the path and title, sharing a stamp as their name. The info file is what makes
 * an entry visible, so Keep writes it last and Remove deletes it first; a process stopped between
 * the two steps leaves at most a text that Entries does not list.
 */
#include "editor/recovery_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kText = ".text";
constexpr std::string_view kInfo = ".info";

// Creates the file afresh and fails if the name is taken, so an existing entry is never
// overwritten. On failure `error` holds the system's message.
bool WriteWhole(const std::string& path, std::string_view bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        // A signal may interrupt a write before any byte is taken; the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is fetched before close and unlink, which may change errno. A write that
            // takes nothing sets no errno, so it is reported as a full disk.
            error = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = std::strerror(errno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

bool MakeFolders(const std::string& folder) {
    // Each missing level is made private to the user.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        // The search starts at 1 to pass over a leading slash. "/a/b" makes "/a", then, when no
        // slash is left, the whole path.
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// Milliseconds, process id and a counter: the id separates programs running at once, the counter
// separates texts kept within one millisecond. The time must stay in front, since Entries sorts by
// it.
std::string NewStamp() {
    static std::atomic<unsigned> count{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           "-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

}  // namespace

bool RecoveryStore::Keep(std::string_view text, const std::string& path, const std::string& title,
                         std::string& error) {
    if (!MakeFolders(folder_)) {
        error = std::strerror(errno);
        return false;
    }
    const std::string stem = folder_ + "/" + NewStamp();
    // The text first: an entry counts only once its info file exists.
    if (!WriteWhole(stem + std::string(kText), text, error)) return false;
    if (!WriteWhole(stem + std::string(kInfo), path + "\n" + title + "\n", error)) {
        ::unlink((stem + std::string(kText)).c_str());
        // Without its info file the text would never be listed, and so never removed through an
        // entry.
        return false;
    }
    return true;
}

std::vector<RecoveryStore::Entry> RecoveryStore::Entries() const {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return entries;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        // A name that is nothing but the suffix is skipped too, as it would give an empty id.
        if (name.size() <= kInfo.size() ||
            name.compare(name.size() - kInfo.size(), kInfo.size(), kInfo) != 0)
            continue;
        Entry entry;
        entry.id = name.substr(0, name.size() - kInfo.size());
        struct stat info;
        // lstat looks at the name itself, so a link in place of the text is left out, as is an
        // entry whose text is gone.
        if (::lstat((folder_ + "/" + entry.id + std::string(kText)).c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        std::getline(in, entry.path);
        std::getline(in, entry.title);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Stamps start with the time in milliseconds: the numeric order is the order of saving.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // atoll stops at the first "-", leaving just the milliseconds. Equal times are ordered by
        // the whole id, so the result does not depend on the order readdir gives.
        const long long ta = std::atoll(a.id.c_str());
        const long long tb = std::atoll(b.id.c_str());
        return ta != tb ? ta < tb : a.id < b.id;
    });
    return entries;
}

bool RecoveryStore::ReadText(const Entry& entry, std::string& text) const {
    std::ifstream in(folder_ + "/" + entry.id + std::string(kText), std::ios::binary);
    // `text` keeps its old content when the file cannot be opened.
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// Failures are ignored, so removing an entry twice does no harm.
void RecoveryStore::Remove(const Entry& entry) const {
    ::unlink((folder_ + "/" + entry.id + std::string(kInfo)).c_str());
    ::unlink((folder_ + "/" + entry.id + std::string(kText)).c_str());
}
