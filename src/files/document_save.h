#pragma once

#include <string>
#include <string_view>

#include "files/save_plan.h"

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

// SaveDocumentBytes for a text that is never held whole in memory.
SaveStatus SaveDocumentText(const std::string& path, const SaveText& text, std::string& error,
                            const SaveOptions& options = {});
