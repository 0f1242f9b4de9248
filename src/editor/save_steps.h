#pragma once

// The two ways a document save writes an existing file, shared by document_save.cpp and
// the files that implement them. Not for other callers.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/document_save.h"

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

// Writes the text in blocks with a checkpoint after each, counting the bytes in `written`.
// False with errno set on failure.
bool WriteBlocks(int fd, const SaveText& text, const SaveOptions& options,
                 std::uint64_t& written);

// Replaces an existing file by a new one renamed over it, with the old file's owner,
// group, mode and extended attributes (ACLs among them). False, with nothing changed,
// when any of that cannot be done: the caller then rewrites the file in place.
bool ReplaceByRename(const Target& target, const SaveText& text, const SaveOptions& options);

// Creates the file, which does not exist yet, complete or not at all.
bool CreateNewFile(const Target& target, const SaveText& text, const SaveOptions& options,
                   std::string& error);

// Rewrites the file's contents in place, after a synced copy of the old contents in the
// backup folder, which is removed once the new contents are synced and kept otherwise.
bool RewriteInPlace(const Target& target, const SaveText& text, const SaveOptions& options,
                    std::string& error);

}  // namespace save_steps
