#pragma once

// The two ways a document save writes an existing file, shared by document_save.cpp and
// the files that implement them. Not for other callers.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "files/document_save.h"
#include "files/posix_file.h"

namespace save_steps {

// The file a save writes: the path after following symbolic links.
struct Target {
    std::string path;
    std::string folder;
    bool exists = false;
    struct stat st {};
};

// Blocks of this size are written between checkpoints.
constexpr std::size_t kWriteBlockBytes = std::size_t(1) << 20;

inline void Checkpoint(const SaveOptions& options) {
    if (options.checkpoint) options.checkpoint();
}

inline const posix_file::Calls& CallsOf(const SaveOptions& options) {
    return options.calls ? *options.calls : posix_file::RealCalls();
}

// The folders the options name, or the default ones.
std::string BackupFolderOf(const SaveOptions& options);
std::string StateFolderOf(const SaveOptions& options);

// Writes the text in blocks with a checkpoint after each, counting the bytes in `written`.
// False with errno set on failure.
bool WriteBlocks(int fd, const SaveText& text, const SaveOptions& options,
                 std::uint64_t& written);

enum class Replaced {
    // The file holds the new text (`error` may hold a warning).
    Saved,
    // Nothing changed, for a reason a rewrite in place avoids (the new file cannot be
    // given what the old one had, no room for a second copy of the file): rewrite it.
    Rewrite,
    // Nothing changed, and `error` says why.
    Failed,
};

// Replaces an existing file by a new one renamed over it, with the old file's owner,
// group, mode and extended attributes (ACLs among them).
Replaced ReplaceByRename(const Target& target, const SaveText& text, const SaveOptions& options,
                         std::string& error);

// Creates the file, which does not exist yet, complete or not at all.
bool CreateNewFile(const Target& target, const SaveText& text, const SaveOptions& options,
                   std::string& error);

// Rewrites the file's contents in place, after a synced copy of the old contents in the
// backup folder and a synced record of the save in the state folder. Both are removed
// once the new contents are synced; on a failure the old contents are put back at once,
// and when even that fails the record and the copy stay for the next start to finish.
bool RewriteInPlace(const Target& target, const SaveText& text, const SaveOptions& options,
                    std::string& error);

}  // namespace save_steps
