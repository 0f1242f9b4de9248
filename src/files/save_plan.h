#pragma once

// The plan both ways of saving work from: what to save and how (the text, the options and
// their folders), the file it goes to, and the blocks written between checkpoints.
// Used by replace_by_rename and rewrite_in_place, and by document_save, which chooses
// between them; it includes none of them.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/posix_file.h"

// A text to save, given piece by piece: it calls `write` with each piece in order and
// stops when `write` returns false (giving false). A save may write the text more than
// once (when a first way fails part way), so each call starts from the beginning.
using SaveText = std::function<bool(const std::function<bool(std::string_view)>& write)>;

struct SaveOptions {
    // Where the old contents are copied while a file is rewritten in place. Empty:
    // $XDG_CACHE_HOME/tagvane, normally ~/.cache/tagvane.
    std::string backupFolder;
    // Where a rewrite in place keeps the record of its file until it is done (see
    // RecoverInterruptedRewrites). Empty: $XDG_STATE_HOME/tagvane/rewrites, normally
    // ~/.local/state/tagvane/rewrites.
    std::string stateFolder;
    // The system calls the save makes; null for the real ones. Tests make one fail.
    const posix_file::Calls* calls = nullptr;
    // Use a named temporary file even where the file system offers unnamed ones.
    bool namedTemporary = false;
    // Called between the steps of a save (each block written, each sync, link and rename),
    // so that tests can stop the process at any of them.
    std::function<void()> checkpoint;
};

// The name pattern of our temporary files: ".tagvane-<pid>-" and six of [0-9A-Za-z]. Those
// whose process is gone are removed at the next save into their folder.
std::string TemporaryFileName(long pid, std::string_view suffix);

namespace save_steps {

constexpr std::string_view kTemporaryPrefix = ".tagvane-";
constexpr std::size_t kTemporarySuffixLength = 6;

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
bool WriteBlocks(int fd, const SaveText& text, const SaveOptions& options, std::uint64_t& written);

}  // namespace save_steps
