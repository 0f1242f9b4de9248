#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_identity.h"

// The bytes of a recovery journal: a document's starting point and then each of its edits
// as the buffer made them. Every record carries its length and a checksum, so that a
// journal cut short by a crash reads up to its last whole record and no further, and every
// field is length-prefixed, so that a path may hold any byte.
namespace journal_format {

using ::FileIdentity;

struct Header {
    std::string path;   // the document's file as bytes; empty for a new document
    std::string title;  // the window's title
    FileIdentity file;
    std::int64_t createdMs = 0;
};

enum class RecordType : std::uint8_t {
    Header = 'H',
    Snapshot = 'S',  // the whole text at that point: the base of the edits after it
    Insert = 'I',
    Delete = 'D',
    Replace = 'R',
};

constexpr std::string_view kMagic = "TVJ1";

// One record's bytes: length, type, payload, checksum.
void AppendRecord(std::string& out, RecordType type, std::string_view payload);

std::string HeaderPayload(const Header& header);
// A snapshot record as the bytes before and after its text, so that a large text is
// written without being copied.
// `loneCrs` are the offsets of CRs that end a line by themselves although an LF follows.
void SnapshotRecord(std::int64_t timeMs, const std::vector<std::size_t>& loneCrs,
                    std::string_view text, std::string& before, std::string& after);
void AppendInsert(std::string& out, std::int64_t timeMs, int line, int pos, std::string_view text,
                  const std::vector<std::size_t>& loneCrs);
void AppendDelete(std::string& out, std::int64_t timeMs, int startLine, int startChar, int endLine,
                  int endChar);
struct Point {
    int x = 0;
    int y = 0;
};
void AppendReplace(std::string& out, std::int64_t timeMs, const std::vector<Point>& at,
                   int oldLength, std::string_view pieces, int pieceLength, bool repeated);

// A journal as read back.
struct Contents {
    Header header;
    bool hasSnapshot = false;
    std::string snapshot;
    std::vector<std::size_t> snapshotLoneCrs;
    // The edits after the snapshot (or after the file's text), each its record's type and
    // payload, undecoded.
    struct Edit {
        RecordType type;
        std::string payload;
    };
    std::vector<Edit> edits;
    // Decoders of an edit's payload; false when it is malformed.
    struct Insert {
        int line = 0;
        int pos = 0;
        std::vector<std::size_t> loneCrs;
        std::string_view text;
    };
    struct Delete {
        int startLine = 0, startChar = 0, endLine = 0, endChar = 0;
    };
    struct Replace {
        std::vector<Point> at;
        int oldLength = 0;
        int pieceLength = 0;
        bool repeated = false;
        std::string_view pieces;
    };
    static bool Decode(const Edit& edit, Insert& out);
    static bool Decode(const Edit& edit, Delete& out);
    static bool Decode(const Edit& edit, Replace& out);
    std::int64_t lastEditMs = 0;
    // Bytes past the last whole record: what a crash cut off.
    std::size_t trailingBytes = 0;
};

// False when the bytes are not a journal (no magic, or no whole header record).
bool Parse(std::string_view bytes, Contents& contents);

}  // namespace journal_format
