#pragma once

#include <string>
#include <string_view>

// The files a preview is rendered from: "TVP", one to four hexadecimal digits and ".htm",
// placed beside the document so that its relative links resolve. Other people may be able
// to write in that folder, so a preview file is only ever created afresh and never reached
// through a link.

// Creates a new, empty preview file in `folder` (a trailing '/' is optional), readable and
// writable by the owner only. A name already taken, by a file or by a link, is skipped for
// the next number. Returns the full path, or an empty string when no file could be made
// (the folder is missing or not writable, or every name is taken).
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
// never writes through a link put in its place.
PreviewWrite WritePreviewFile(const std::string& path, std::string_view bytes);

// Deletes the preview file; a failure is of no consequence and is ignored.
void RemovePreviewFile(const std::string& path);
