#pragma once

#include <string>
#include <string_view>
#include <vector>

// The files a preview is rendered from: "TVP", one to four hexadecimal digits and ".htm",
// placed beside the document so that its relative links resolve. Other people may be able
// to write in that folder, so a preview file is only ever created afresh and never reached
// through a link.

// Creates a new, empty preview file in `folder` (a trailing '/' is optional), readable and
// writable by the owner only. A name already taken, by a file or by a link, is skipped for
// the next number. Returns the full path, or an empty string when no file could be made
// (the folder is missing or not writable, or every name is taken), and with errno EPERM
// when the folder is not one to keep the program's files in (own_files::CheckFolder; the
// temporary folder, root's, is).
std::string CreatePreviewFile(const std::string& folder);

// The same, trying numbers from `firstNumber` upwards (1 to FFFF, wrapping round, 0 is
// skipped). For callers that need to know where the search starts.
std::string CreatePreviewFile(const std::string& folder, unsigned firstNumber);

enum class PreviewWrite {
    Written,     // the file now holds exactly the bytes
    Incomplete,  // opened and truncated, but not every byte could be written
    Missing,     // there is no file of that name any more
    CannotOpen,  // a link, not a regular file, or no permission: nothing written
};

// Replaces the content of an existing preview file with `bytes`. Never creates the file and
// never writes through a link put in its place, nor into a file of another user or one with
// another name (a hard link).
PreviewWrite WritePreviewFile(const std::string& path, std::string_view bytes);

// Deletes the preview file; a failure is of no consequence and is ignored.
void RemovePreviewFile(const std::string& path);

// Whether `name` has the exact form of a preview file's name ("TVP", 1 to 4 upper-case
// hexadecimal digits, ".htm").
bool IsPreviewFileName(std::string_view name);

// A note of the preview files this process has made, kept as "<pid>.previews" in a folder
// of the user's running instances (the runtime folder). A later start tells from these
// notes which preview files were left behind by a run that was killed and which are still
// in use by a running one.
class PreviewLedger {
public:
    // No folder: nothing is noted.
    explicit PreviewLedger(std::string folder = {});
    ~PreviewLedger();  // a clean exit leaves no note
    PreviewLedger(const PreviewLedger&) = delete;
    PreviewLedger& operator=(const PreviewLedger&) = delete;

    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::string& Folder() const { return folder_; }

private:
    void Write();
    std::string folder_;
    std::string file_;
    std::vector<std::string> paths_;
    bool noted_ = false;  // a note of ours is in the folder
};

// Removes the preview files that runs no longer running left behind: every file their
// notes in `ledgerFolder` name, and every file of preview form in `scanFolders` (the
// temporary folder), unless a running instance notes it. Only regular files of the current
// user with the exact preview name are removed; the notes of dead runs go too. Returns how
// many files were removed.
int RemoveStalePreviewFiles(const std::string& ledgerFolder,
                            const std::vector<std::string>& scanFolders);
