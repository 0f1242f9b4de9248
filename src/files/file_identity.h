#pragma once

#include <cstdint>
#include <string>

// What a document's text started from on disk, to tell later whether the file is still the
// one that was read or written: another program may have changed or replaced it since.
struct FileIdentity {
    bool known = false;  // false: no file (a new document), or it could not be looked at
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::uint64_t checksum = 0;  // of the contents as read or written (ContentHash)
};

// The identity of the file at `path` now, with the given checksum of what it holds; false
// when it cannot be looked at.
bool StatIdentity(const std::string& path, std::uint64_t checksum, FileIdentity& identity);

// Whether two looks at a file saw the same file unchanged (size, modification time, inode,
// device), as far as the file system tells without reading it.
inline bool SameStat(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.size == b.size && a.mtimeNs == b.mtimeNs && a.inode == b.inode &&
           a.device == b.device;
}
