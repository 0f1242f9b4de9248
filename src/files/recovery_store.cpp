/*
 * Stores each kept text as two files sharing one stamp, and lists, reads and deletes those pairs.
 * Keep writes the text and then the info file, while Entries starts from the info files and checks
 * that the text is there, so a half-written pair is not listed. The entries it returns carry the
 * id from which ReadText and Remove rebuild the file names.
 */
#include "files/recovery_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "files/posix_file.h"

namespace {

constexpr std::string_view kText = ".text";
constexpr std::string_view kInfo = ".info";

// Succeeds only once the bytes are synced and the descriptor closed without error. O_EXCL makes an
// existing name a failure and leaves that file as it was.
bool WriteWhole(const std::string& path, std::string_view bytes, std::string& error) {
    posix_file::UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        error = posix_file::ErrorText(errno);
        return false;
    }
    if (!posix_file::WriteAll(fd.Get(), bytes.data(), bytes.size()) || ::fsync(fd.Get()) != 0 ||
        ::close(fd.Release()) != 0) {
        // Taken before the unlink, which may set errno itself.
        error = posix_file::ErrorText(errno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// The process id separates programs saving in the same millisecond, the counter separates calls
// within one process.
std::string NewStamp() {
    static std::atomic<unsigned> count{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) +
           "-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

}  // namespace

bool RecoveryStore::Keep(std::string_view text, const std::string& path, const std::string& title,
                         std::string& error) {
    if (!posix_file::MakePrivateFolders(folder_)) {
        error = posix_file::ErrorText(errno);
        return false;
    }
    const std::string stem = folder_ + "/" + NewStamp();
    // The text first: an entry counts only once its info file exists.
    if (!WriteWhole(stem + std::string(kText), text, error)) return false;
    if (!WriteWhole(stem + std::string(kInfo), path + "\n" + title + "\n", error)) {
        ::unlink((stem + std::string(kText)).c_str());
        return false;
    }
    return true;
}

std::vector<RecoveryStore::Entry> RecoveryStore::Entries() const {
    std::vector<Entry> entries;
    for (const std::string& name : posix_file::FolderEntries(folder_)) {
        // With "1700-42-0.info" the last 5 of 14 characters match and the id is "1700-42-0"; a
        // bare ".info" would leave an empty id.
        if (name.size() <= kInfo.size() ||
            name.compare(name.size() - kInfo.size(), kInfo.size(), kInfo) != 0)
            continue;
        Entry entry;
        entry.id = name.substr(0, name.size() - kInfo.size());
        struct stat info;
        if (::lstat((folder_ + "/" + entry.id + std::string(kText)).c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        std::getline(in, entry.path);
        std::getline(in, entry.title);
        entries.push_back(std::move(entry));
    }
    // Stamps start with the time in milliseconds: the numeric order is the order of saving.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // atoll stops at the first dash, so "999-7-0" comes before "1000-7-0", which a comparison
        // as text would reverse.
        const long long ta = std::atoll(a.id.c_str());
        const long long tb = std::atoll(b.id.c_str());
        return ta != tb ? ta < tb : a.id < b.id;
    });
    return entries;
}

// Leaves `text` untouched when the file cannot be opened.
bool RecoveryStore::ReadText(const Entry& entry, std::string& text) const {
    std::ifstream in(folder_ + "/" + entry.id + std::string(kText), std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The info file goes first: if only that removal happens, Entries no longer lists the pair.
void RecoveryStore::Remove(const Entry& entry) const {
    ::unlink((folder_ + "/" + entry.id + std::string(kInfo)).c_str());
    ::unlink((folder_ + "/" + entry.id + std::string(kText)).c_str());
}
