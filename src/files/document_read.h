#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "files/file_identity.h"

// Reading a document's bytes, refusing early and clearly what the editor cannot hold.

// What the text buffer can hold: a line's length and the number of lines are `int`s. Lines
// end at CR LF, LF or CR. The line defaults leave half of that room, so that a
// loaded line or document can still grow by editing without nearing the limit.
struct ReadLimits {
    std::uint64_t maxFileBytes = INT_MAX;
    std::uint64_t maxLineBytes = INT_MAX / 2;
    std::uint64_t maxLines = INT_MAX / 2;
};

// The file is read in blocks of this size, each checked as it arrives.
constexpr std::size_t kReadBlockBytes = std::size_t(1) << 20;

struct ReadOptions {
    // Called after each block read with the bytes read so far and the file's size; returns
    // false to cancel. Empty: no progress is reported.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
    // Called after each block with the text read so far. Its memory stays where it is until
    // `releasing` is called: before the text moves (the file grew past the size it had at
    // the start) or is freed (the read failed or was cancelled).
    std::function<void(std::string& text)> received;
    std::function<void()> releasing;
    // The size of the first block: a small one hands the file's first lines over sooner.
    std::size_t firstBlockBytes = kReadBlockBytes;
    ReadLimits limits;
    // When given, set on a successful read to the file's identity as it was opened, with
    // the checksum of the bytes read.
    FileIdentity* identity = nullptr;
};

enum class ReadStatus { Read, Failed, Cancelled };

// Reads a regular file (after following links) whole into `bytes`. Refuses folders,
// devices, pipes and sockets without reading from them, a file beyond the limits before
// allocating its text, and a file with a NUL byte at the first block holding one. On
// failure `error` says why in words a user can read, and on cancel it is "cancelled";
// `bytes` changes only when the file was read.
ReadStatus ReadDocumentBytes(const std::string& path, std::string& bytes, std::string& error,
                             const ReadOptions& options = {});
