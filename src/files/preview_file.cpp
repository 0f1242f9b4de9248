#include "files/preview_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "files/posix_file.h"
#include "platform/own_files.h"

namespace {

constexpr unsigned kLastNumber = 0xFFFF;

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
    return static_cast<unsigned>(ticks) + static_cast<unsigned>(::getpid()) * 7 + calls++ * 331;
}

}  // namespace

std::string CreatePreviewFile(const std::string& folder) {
    return CreatePreviewFile(folder, StartNumber());
}

std::string CreatePreviewFile(const std::string& folder, unsigned firstNumber) {
    std::string prefix = folder;
    if (prefix.empty()) return {};
    if (prefix.back() != '/') prefix += '/';
    // Beside the document in any folder the user may write in, a site folder shared with a
    // web server's group among them, so that the page's relative parts load: the name is
    // made new and exclusive, never through a link, and each write checks that the file is
    // still the one made (WritePreviewFile), so nobody can turn it against another file.

    unsigned number = firstNumber % (kLastNumber + 1);
    for (unsigned tries = 0; tries < kLastNumber; ++tries) {
        if (number == 0) number = 1;
        std::string path = prefix + NameFor(number);
        // O_EXCL refuses any existing name, a link included, even one that points nowhere.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
        number = number == kLastNumber ? 1 : number + 1;
    }
    return {};
}

PreviewWrite WritePreviewFile(const std::string& path, std::string_view bytes) {
    // O_NONBLOCK: a pipe put in the file's place must not hang the program; it is turned
    // away below, as is anything else that is not the plain file we made. No O_TRUNC: the
    // file is emptied only once it is known to be that file.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? PreviewWrite::Missing : PreviewWrite::CannotOpen;
    // Our own, and with no other name (a hard link) that a write through this one would
    // change.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1) {
        ::close(fd);
        return PreviewWrite::CannotOpen;
    }
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return PreviewWrite::CannotOpen;
    }

    PreviewWrite result = posix_file::WriteAll(fd, bytes.data(), bytes.size())
                              ? PreviewWrite::Written
                              : PreviewWrite::Incomplete;
    if (::close(fd) != 0 && errno != EINTR) result = PreviewWrite::Incomplete;
    return result;
}

void RemovePreviewFile(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

bool IsPreviewFileName(std::string_view name) {
    constexpr std::string_view kPrefix = "TVP";
    constexpr std::string_view kSuffix = ".htm";
    if (name.size() < kPrefix.size() + 1 + kSuffix.size()) return false;
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    if (name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
    std::string_view digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.empty() || digits.size() > 4) return false;
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

namespace {

constexpr std::string_view kLedgerSuffix = ".previews";

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The pid a note's name carries, or 0 when the name is not a note's.
long LedgerPid(const std::string& name) {
    if (name.size() <= kLedgerSuffix.size() ||
        name.compare(name.size() - kLedgerSuffix.size(), kLedgerSuffix.size(), kLedgerSuffix) != 0)
        return 0;
    const std::string digits = name.substr(0, name.size() - kLedgerSuffix.size());
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::strtol(digits.c_str(), nullptr, 10);
}

std::vector<std::string> ReadLedger(const std::string& path) {
    std::vector<std::string> paths;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) paths.push_back(line);
    return paths;
}

// A stale preview file goes only if it is plainly one of ours: the exact name, a regular
// file (never a link), owned by this user.
bool RemoveIfOurPreview(const std::string& path) {
    const auto slash = path.rfind('/');
    if (!IsPreviewFileName(slash == std::string::npos ? path : path.substr(slash + 1)))
        return false;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace

PreviewLedger::PreviewLedger(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty())
        file_ = JoinPath(folder_, std::to_string(::getpid()) + std::string(kLedgerSuffix));
}

PreviewLedger::~PreviewLedger() {
    if (noted_) ::unlink(file_.c_str());
}

void PreviewLedger::Add(const std::string& path) {
    if (file_.empty() || path.empty()) return;
    paths_.push_back(path);
    Write();
}

void PreviewLedger::Remove(const std::string& path) {
    auto it = std::find(paths_.begin(), paths_.end(), path);
    if (it == paths_.end()) return;
    paths_.erase(it);
    Write();
}

void PreviewLedger::Write() {
    // The folder is the user's own, made private if it is missing; in a folder of another
    // user nothing is noted.
    if (!posix_file::MakePrivateFolders(folder_)) return;
    const std::string temp = file_ + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string text;
    for (const std::string& path : paths_) text += path + "\n";
    bool ok = posix_file::WriteAll(fd, text.data(), text.size());
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), file_.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    noted_ = noted_ || ok;
}

int RemoveStalePreviewFiles(const std::string& ledgerFolder,
                            const std::vector<std::string>& scanFolders) {
    std::set<std::string> live;
    std::vector<std::string> deadLedgers;
    std::vector<std::string> leftBehind;
    // Without notes to trust, a file that looks left behind may be in use by a run that
    // could not note it either: nothing is removed.
    if (!ledgerFolder.empty() && !own_files::CheckFolder(ledgerFolder).problem.empty()) return 0;
    if (!ledgerFolder.empty()) {
        for (const std::string& name : posix_file::FolderEntries(ledgerFolder)) {
            const long pid = LedgerPid(name);
            if (pid == 0) continue;
            const std::string path = JoinPath(ledgerFolder, name);
            std::vector<std::string> paths = ReadLedger(path);
            if (posix_file::ProcessIsRunning(pid)) {
                live.insert(paths.begin(), paths.end());
            } else {
                deadLedgers.push_back(path);
                leftBehind.insert(leftBehind.end(), paths.begin(), paths.end());
            }
        }
    }
    for (const std::string& folder : scanFolders) {
        if (folder.empty()) continue;
        for (const std::string& name : posix_file::FolderEntries(folder))
            if (IsPreviewFileName(name)) leftBehind.push_back(JoinPath(folder, name));
    }

    int removed = 0;
    std::set<std::string> seen;
    for (const std::string& path : leftBehind) {
        if (live.count(path) || !seen.insert(path).second) continue;
        if (RemoveIfOurPreview(path)) ++removed;
    }
    for (const std::string& path : deadLedgers) ::unlink(path.c_str());
    return removed;
}
