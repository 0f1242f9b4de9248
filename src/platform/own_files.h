#pragma once

#include <sys/types.h>

#include <string>

// Where the program may write files of its own: the settings, the desktop entry, preview
// files, recovery journals, records of rewrites, backup copies, their folders and locks.
// Run as root with another user's home (sudo keeping HOME), a link that user put in place
// of one of these names would otherwise aim our write at any file of the system, and a
// folder of theirs would let them swap a name for a link between our look and our write.
//
// The rule, for every name followed: a symbolic link counts only when the running user or
// root owns it; a folder on the way must belong to the running user or root and must not be
// one that any user may change (writable by all without the sticky bit); and the folder the
// file goes in must belong to the running user. A user's own documents are not bound by it:
// opening and saving the file the user names goes through any link.
namespace own_files {

// Whether a link or folder of this owner may lead to the program's files: the running
// user's or root's.
bool TrustedOwner(uid_t owner);

// Where a name leads, and whether the program may use it.
struct Place {
    // The name with every link on the way followed and "." and ".." resolved, absolute; the
    // missing part, when some of it does not exist yet, as given. With a problem: the part
    // at fault.
    std::string path;
    bool exists = false;  // something is at `path`
    mode_t type = 0;      // what it is (the S_IFMT bits), never a link
    uid_t owner = 0;      // its owner, when it exists
    // Why the name must not be followed or written to, naming the link or folder at fault;
    // empty when it may. `error` is the matching errno value: EPERM for a link or folder of
    // another user, ENOTDIR, ELOOP, or what the system said of a part it could not reach.
    std::string problem;
    int error = 0;
};

// Follows `path` as the system would, but through links of the running user or root only.
// A missing part is no problem: it is still to be made.
Place Follow(const std::string& path);

// For a folder that is to hold the program's files: Follow, every folder on the way
// trusted, and the folder itself, when it exists, a folder of the running user (or of root
// too, with `rootMayOwn`: the temporary folder, where each file is made afresh).
Place CheckFolder(const std::string& folder, bool rootMayOwn = false);

// For a file of the program's: Follow with every folder on the way trusted, then
// CheckFolder of the folder it leads into. `path` of the result is the file to write
// (links followed).
Place CheckFile(const std::string& path);

// Makes the folder and any missing parent with `mode` (less the umask), but only where
// CheckFolder allows, and checks again once they are made, since in a shared folder
// another user may make one of them first. False with errno set when the folder is not
// there or not the program's to use; `problem` then says why: CheckFolder's words for a
// link or folder of another user, the system's text otherwise.
bool MakeFolders(const std::string& folder, mode_t mode, std::string* problem = nullptr);

}  // namespace own_files
