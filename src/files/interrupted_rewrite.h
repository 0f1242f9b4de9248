#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/posix_file.h"

// Finishing or undoing the saves in place that a crash, a kill or a power cut stopped
// midway, from the records they left in the state folder (see RewriteRecord).

struct RewriteOutcome {
    enum class Kind {
        // The file held exactly the new text: the save had completed, and is now synced.
        Finished,
        // The file still held its old contents: the save had not changed it.
        Untouched,
        // The file held a mix: its old contents were put back from the copy.
        Restored,
        // The copy of the old contents is gone or damaged, and the file holds neither text.
        CopyMissing,
        // No file of that name is there any more, or another file took its place; the
        // copy of its old contents is kept (`copy`).
        FileGone,
        // The file could not be read or put back (`error`); the record is kept so that
        // the next start tries again.
        Failed,
    };
    Kind kind = Kind::Untouched;
    std::string path;
    std::string copy;
    std::string error;
};

// $XDG_STATE_HOME/tagvane/rewrites, normally ~/.local/state/tagvane/rewrites; empty when
// there is no home.
std::string DefaultRewriteStateFolder();

// Goes through the records in `stateFolder` (only those of the file at `onlyPath`, by its
// name or its identity, when given), finishing or undoing each, and says what it found.
// Records of saves still running in another process are left alone.
std::vector<RewriteOutcome> RecoverInterruptedRewrites(const std::string& stateFolder,
                                                       const std::string* onlyPath = nullptr);

// After a completed save of the file: records of its earlier saves that could not be
// finished or undone go (they would put back a text older than the one just saved), and so
// do the copies of its old contents that earlier saves left in `backupFolder`.
void ForgetEarlierRewrites(const std::string& stateFolder, const std::string& backupFolder,
                           const std::string& path, std::uint64_t device, std::uint64_t inode);

// Puts the old contents back into the file open as `fd` from the copy at `copyPath`, which
// must hold `oldSize` bytes: written over the file, cut to length and synced.
bool PutBackOldContents(int fd, const std::string& copyPath, std::uint64_t oldSize,
                        const posix_file::Calls& calls, std::string& error);
