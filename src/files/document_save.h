#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace posix_file {
struct Calls;
}

// Saving a document's bytes so that the file stays what it was: its owner, group, mode,
// ACLs, extended attributes and hard links, and its old contents until the new ones are
// safely down.

enum class SaveStatus {
    Saved,
    // The file is read-only for the user (or has no write bit at all): nothing was
    // written, and the user should be offered another name.
    ReadOnly,
    Failed,
};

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

// Saves `bytes` as the file at `path`, following symbolic links to the file they name
// (a link that points nowhere gets its target created). Refuses anything that is not a
// regular file. An existing file is replaced by renaming a complete new file over it only
// where everything about the old file can be carried over; otherwise it is rewritten in
// place after a synced copy of its old contents is made in the backup folder, and a
// record of the save is kept in the state folder until the new contents are synced.
// Whatever fails, `error` says what the file holds: a failed save leaves the old contents
// unless `error` names the copy that keeps them. A save that is Saved may still leave a
// warning in `error` (the system reported an error after the new text was in place).
SaveStatus SaveDocumentBytes(const std::string& path, std::string_view bytes, std::string& error,
                             const SaveOptions& options = {});

// A text to save, given piece by piece: it calls `write` with each piece in order and
// stops when `write` returns false (giving false). A save may write the text more than
// once (when a first way fails part way), so each call starts from the beginning.
using SaveText = std::function<bool(const std::function<bool(std::string_view)>& write)>;

// SaveDocumentBytes for a text that is never held whole in memory.
SaveStatus SaveDocumentText(const std::string& path, const SaveText& text, std::string& error,
                            const SaveOptions& options = {});

// The name pattern of our temporary files: ".tagvane-<pid>-" and six of [0-9A-Za-z]. Those
// whose process is gone are removed at the next save into their folder.
std::string TemporaryFileName(long pid, std::string_view suffix);
