#pragma once

// Saving by rewriting the file itself, the other of the two ways document_save chooses from.

#include <string>

#include "files/save_plan.h"

namespace save_steps {

// Rewrites the file's contents in place, after a synced copy of the old contents in the
// backup folder and a synced record of the save in the state folder. Both are removed
// once the new contents are synced; on a failure the old contents are put back at once,
// and when even that fails the record and the copy stay for the next start to finish.
bool RewriteInPlace(const Target& target, const SaveText& text, const SaveOptions& options,
                    std::string& error);

}  // namespace save_steps
