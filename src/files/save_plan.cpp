// The plan both ways of saving share: temporary names, the options' folders, and the
// text written in blocks with a checkpoint after each.
#include "files/save_plan.h"

#include <algorithm>
#include <cerrno>

#include "files/interrupted_rewrite.h"

std::string TemporaryFileName(long pid, std::string_view suffix) {
    return std::string(save_steps::kTemporaryPrefix) + std::to_string(pid) + "-" +
           std::string(suffix);
}

namespace save_steps {

std::string BackupFolderOf(const SaveOptions& options) {
    return options.backupFolder.empty() ? posix_file::UserFolder("XDG_CACHE_HOME", ".cache")
                                        : options.backupFolder;
}

std::string StateFolderOf(const SaveOptions& options) {
    return options.stateFolder.empty() ? DefaultRewriteStateFolder() : options.stateFolder;
}

bool WriteBlocks(int fd, const SaveText& text, const SaveOptions& options, std::uint64_t& written) {
    const posix_file::Calls& calls = CallsOf(options);
    written = 0;
    // A large text goes to the disk in stretches while the next ones are written: the
    // save then needs little of the page cache, and its fsync finds most of it done.
    constexpr std::uint64_t kStretch = std::uint64_t(8) << 20;
    std::uint64_t started = 0;  // the stretches before this are being written out
    bool streaming = true;
    const auto stream = [&] {
        while (streaming && written - started >= kStretch) {
            bool ok = posix_file::StartWriteBack(fd, started, kStretch, calls);
            if (ok && started >= kStretch)
                ok = posix_file::FinishWriteBack(fd, started - kStretch, kStretch, calls);
            if (!ok) {
                if (!posix_file::NotStreamable(errno)) return false;
                streaming = false;  // the final fsync does it all
            }
            started += kStretch;
        }
        return true;
    };
    return text([&](std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t block = std::min(bytes.size(), kWriteBlockBytes);
            if (!posix_file::WriteAll(fd, bytes.data(), block, calls)) return false;
            bytes.remove_prefix(block);
            written += block;
            if (!stream()) return false;
            Checkpoint(options);
        }
        return true;
    });
}

}  // namespace save_steps
