#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a save that rewrites a file in place leaves in the state folder until the new
// contents are on the disk: enough to tell, after a crash, whether the file holds the new
// text, the old one, or a mix that the copy of the old contents must undo.
struct RewriteRecord {
    std::string path;  // the file rewritten (symbolic links followed)
    std::string copy;  // the synced copy of its old contents
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    std::uint64_t newChecksum = 0;  // ContentHash of the new text
    // Set once the copy is whole and synced, before the file's first byte changes: a
    // record without it belongs to a save that had not touched the file yet.
    bool copyComplete = false;
};

// The record's bytes, without the copy's mark: a magic, the paths as length-prefixed
// fields (any bytes), the numbers little-endian, and a checksum of all that.
std::string EncodeRewriteRecord(const RewriteRecord& record);

// The eight bytes appended to the encoded record once the copy is complete.
std::string CopyCompleteMark(std::string_view encoded);

// False for anything that is not a whole record (a torn write, another file).
bool DecodeRewriteRecord(std::string_view bytes, RewriteRecord& record);

// Sixteen hex digits from a hash of the path: the copies and records of one file carry
// them in their names, so that those of earlier saves can be found.
std::string PathTag(std::string_view path);

// The names in the backup and state folders. A copy is "<file name>.<tag>.<random>.bak"
// (the file's name cut to a readable length), a record "<tag>.<random>.rewrite", written
// first as "<tag>.<random>.rewrite.new" and renamed once whole.
std::string CopyName(std::string_view path, std::string_view random);
// The tag of a copy's name, or empty when the name is not one of ours.
std::string CopyTag(std::string_view name);
std::string RecordName(std::string_view path, std::string_view random);
inline constexpr std::string_view kRecordSuffix = ".rewrite";
inline constexpr std::string_view kPendingRecordSuffix = ".rewrite.new";
