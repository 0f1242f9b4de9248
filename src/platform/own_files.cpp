/*
 * Resolves paths one component at a time, following symbolic links itself so that every link and,
 * when asked, every folder passed can be checked for its owner and mode. Walk does this work;
 * Follow runs it without the folder checks, and CheckFolder and CheckFile add rules about where
 * the path ends. MakeFolders creates missing folders between two such checks. Results travel in a
 * Place: a non-empty `problem` is a refusal with an errno value in `error`, while a path that does
 * not exist yet is no refusal, so callers must look at `exists` as well.
 */
#include "platform/own_files.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace own_files {

namespace {

constexpr int kMaxLinks = 40;  // as the system's own limit

// Splits on slashes and drops empty and "." parts, so "/a//./b/" gives "a" and "b". ".." is kept,
// because what it leads to is known only once the links before it are followed. With `front`, the
// parts go ahead of the waiting ones in their own order.
void PushParts(const std::string& path, std::deque<std::string>& parts, bool front) {
    std::vector<std::string> found;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (!part.empty() && part != ".") found.push_back(std::move(part));
        start = slash + 1;
    }
    if (front)
        parts.insert(parts.begin(), found.begin(), found.end());
    else
        parts.insert(parts.end(), found.begin(), found.end());
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Of a path without links, "." or "..".
std::string Parent(const std::string& path) {
    // "/a/b" gives "/a", and both "/a" and "/" give "/", so ".." cannot climb above the root.
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string SystemText(int err) { return std::strerror(err); }

Place Refused(Place place, std::string at, std::string problem, int error) {
    place.path = std::move(at);
    place.exists = false;
    place.problem = std::move(problem);
    place.error = error;
    return place;
}

// Another user could put anything under a name in this folder.
std::string FolderProblem(const std::string& path, const struct stat& st) {
    if (!TrustedOwner(st.st_uid)) return path + " belongs to another user";
    // With the sticky bit, users cannot rename or delete each other's entries, so mode 1777 passes
    // where 0777 is refused.
    if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX)) return "any user may change " + path;
    return {};
}

bool ReadLink(const std::string& path, const struct stat& st, std::string& target) {
    // A link may report size 0, so PATH_MAX stands in then. readlink cuts long targets without an
    // error; the extra byte reveals that, since a completely filled buffer means the target may be
    // incomplete.
    std::vector<char> buffer(std::size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0 || std::size_t(n) >= buffer.size()) return false;
    target.assign(buffer.data(), std::size_t(n));
    return true;
}

// Follows `given` part by part; with `checkFolders`, every folder passed must be trusted.
Place Walk(const std::string& given, bool checkFolders) {
    Place place;
    if (given.empty()) return Refused(place, {}, "no name was given", ENOENT);
    std::deque<std::string> rest;
    if (given[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return Refused(place, given, "the current folder cannot be found", errno);
        // Putting the current folder's parts first means that the folders above it are checked
        // too.
        PushParts(cwd, rest, false);
    }
    PushParts(given, rest, false);

    // Throughout the loop `at` is an absolute path without links, and `rest` holds the parts still
    // to be followed. The root is checked separately because no part in `rest` names it.
    std::string at = "/";
    struct stat st {};
    if (checkFolders && ::lstat("/", &st) == 0) {
        if (std::string problem = FolderProblem(at, st); !problem.empty())
            return Refused(place, at, problem, EPERM);
    }
    int links = 0;
    while (!rest.empty()) {
        const std::string name = std::move(rest.front());
        rest.pop_front();
        if (name == "..") {
            // Cutting off the last name is correct here only because `at` contains no links.
            at = Parent(at);
            continue;
        }
        const std::string next = Join(at, name);
        if (::lstat(next.c_str(), &st) != 0) {
            const int err = errno;
            if (err != ENOENT)
                return Refused(place, next, next + " cannot be reached (" + SystemText(err) + ")",
                               err);
            // Nothing further exists: the rest is kept as given, to be made.
            at = next;
            for (const std::string& part : rest) at = part == ".." ? Parent(at) : Join(at, part);
            place.path = at;
            return place;
        }
        if (S_ISLNK(st.st_mode)) {
            // Applies to Follow too, since it does not depend on `checkFolders`.
            if (!TrustedOwner(st.st_uid))
                return Refused(place, next, "the link " + next + " belongs to another user", EPERM);
            std::string target;
            if (!ReadLink(next, st, target))
                return Refused(place, next, "the link " + next + " cannot be read", EIO);
            if (++links > kMaxLinks)
                return Refused(place, next, given + " is a loop of symbolic links", ELOOP);
            // A relative target counts from the link's folder.
            if (!target.empty() && target[0] == '/') at = "/";
            // The target's parts go before what is left: at "/a", a link to "../b" with "c" still
            // waiting leaves "..", "b", "c" and ends at "/b/c".
            PushParts(target, rest, true);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (checkFolders) {
                if (std::string problem = FolderProblem(next, st); !problem.empty())
                    return Refused(place, next, problem, EPERM);
            }
        } else if (!rest.empty()) {
            return Refused(place, next, next + " is not a folder", ENOTDIR);
        }
        at = next;
    }
    place.path = at;
    // Looked up again because after a ".." `st` still describes the entry that was left, not `at`.
    if (::lstat(at.c_str(), &st) == 0) {
        place.exists = true;
        place.type = st.st_mode & S_IFMT;
        place.owner = st.st_uid;
    }
    return place;
}

}  // namespace

bool TrustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

Place Follow(const std::string& path) { return Walk(path, false); }

// Stricter about the last folder than Walk is about those on the way: one owned by root is
// accepted only with `rootMayOwn`, unless the process itself runs as root. A missing folder comes
// back without a problem.
Place CheckFolder(const std::string& folder, bool rootMayOwn) {
    Place place = Walk(folder, true);
    if (!place.problem.empty() || !place.exists) return place;
    if (place.type != S_IFDIR) {
        place.problem = place.path + " is not a folder";
        place.error = ENOTDIR;
    } else if (place.owner != ::geteuid() && !(rootMayOwn && place.owner == 0)) {
        place.problem = place.path + " belongs to another user";
        place.error = EPERM;
    }
    return place;
}

Place CheckFile(const std::string& path) {
    // The folders before a link count as much as those after it: in one that another user
    // may change, the link itself could be theirs to swap.
    Place place = Walk(path, true);
    if (!place.problem.empty()) return place;
    const std::size_t slash = place.path.rfind('/');
    // `place.path` is free of links by now, so this is the folder that really holds the file. The
    // file's own type and owner are not judged here; they are left in the result.
    const Place folder = CheckFolder(slash == 0 ? "/" : place.path.substr(0, slash));
    if (!folder.problem.empty()) {
        place.problem = folder.problem;
        place.error = folder.error;
    }
    return place;
}

bool MakeFolders(const std::string& folder, mode_t mode, std::string* problem) {
    auto fail = [&](const Place& place) {
        if (problem) *problem = place.error == EPERM ? place.problem : SystemText(place.error);
        // Set after the message is built, because strerror may change errno.
        errno = place.error;
        return false;
    };
    Place place = CheckFolder(folder);
    if (!place.problem.empty()) return fail(place);
    if (place.exists) return true;
    // `place.path` has no links, and every folder of it that exists is trusted.
    int err = 0;
    // Makes each prefix in turn, for "/a/b" first "/a" and then "/a/b". Errors do not stop the
    // loop, as folders already there give EEXIST; the check afterwards decides, and also covers a
    // folder that another process made meanwhile.
    for (std::size_t slash = place.path.find('/', 1);; slash = place.path.find('/', slash + 1)) {
        const std::string part = place.path.substr(0, slash);
        err = ::mkdir(part.c_str(), mode) == 0 ? 0 : errno;
        if (slash == std::string::npos) break;
    }
    place = CheckFolder(folder);
    if (!place.problem.empty()) return fail(place);
    if (!place.exists) {
        place.error = err ? err : ENOENT;
        return fail(place);
    }
    return true;
}

}  // namespace own_files
