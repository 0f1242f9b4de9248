#pragma once

// Saving through a complete new file, one of the two ways document_save chooses from.

#include <string>

#include "files/save_plan.h"

namespace save_steps {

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

}  // namespace save_steps
