/*
 * Writes and reads the records of a recovery journal: an 8-byte length, a type byte, the payload
 * and a 4-byte check, after a leading magic. Edit records are built in place at the end of the
 * caller's string, while a snapshot is returned as two parts that go around its text. Parse needs
 * a header first, lets a snapshot replace what came before it, and stops at the first record that
 * does not hold together. Edits stay raw until Contents::Decode is called. Fields carry no tags,
 * so each writer and its reader must keep the same order and widths.
 */
#include "files/journal_format.h"

#include <cstring>

#include "files/content_hash.h"

namespace journal_format {
namespace {

void PutU8(std::string& out, std::uint8_t v) { out.push_back(char(v)); }
// The lowest byte goes first, whatever the machine's own order: 0x01020304 is written as 04 03 02
// 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
// A negative number travels as its bit pattern: -1 is written as four FF bytes, and the decoders'
// casts turn them back into -1.
void PutI32(std::string& out, int v) { PutU32(out, std::uint32_t(v)); }
void PutI64(std::string& out, std::int64_t v) { PutU64(out, std::uint64_t(v)); }
void PutBytes(std::string& out, std::string_view bytes) {
    PutU64(out, bytes.size());
    out.append(bytes);
}

// The low 32 bits of a hash over the type byte and then the payload, so a changed type is noticed
// too. The length is not part of it.
std::uint32_t Check(RecordType type, std::string_view payload) {
    ContentHash hash;
    const char t = char(type);
    hash.Add(std::string_view(&t, 1));
    hash.Add(payload);
    return std::uint32_t(hash.Value());
}

// Reads fields off the front of a payload; any read past its end marks it bad.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest(bytes) {}
    bool Ok() const { return ok; }
    // Takes widths of 1 to 8 bytes. A failed read returns 0 and empties `rest`, so the reads after
    // it fail as well, and a caller can read a run of fields and test Ok() once at the end.
    std::uint64_t U(int bytes) {
        if (rest.size() < std::size_t(bytes)) {
            ok = false;
            rest = {};
            return 0;
        }
        std::uint64_t v = 0;
        // Going through uint8_t keeps a byte above 0x7F from being sign-extended over the higher
        // bytes.
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t(std::uint8_t(rest[i])) << (8 * i);
        rest.remove_prefix(std::size_t(bytes));
        return v;
    }
    std::string Bytes() {
        const std::uint64_t n = U(8);
        // The length comes from the data, so it is held against what is left before a string of
        // that size is made.
        if (n > rest.size()) {
            ok = false;
            rest = {};
            return {};
        }
        std::string s(rest.substr(0, std::size_t(n)));
        rest.remove_prefix(std::size_t(n));
        return s;
    }
    std::string_view Rest() const { return rest; }

private:
    std::string_view rest;
    bool ok = true;
};

// Reads in the order HeaderPayload writes. Bytes left over after the creation time are accepted.
bool ParseHeader(std::string_view payload, Header& header) {
    Reader r(payload);
    header.path = r.Bytes();
    header.title = r.Bytes();
    header.file.known = r.U(1) != 0;
    header.file.size = r.U(8);
    header.file.mtimeNs = std::int64_t(r.U(8));
    header.file.inode = r.U(8);
    header.file.device = r.U(8);
    header.file.checksum = r.U(8);
    header.createdMs = std::int64_t(r.U(8));
    return r.Ok();
}

}  // namespace

// A payload of 5 bytes makes a record of 8 + 1 + 5 + 4 = 18 bytes.
void AppendRecord(std::string& out, RecordType type, std::string_view payload) {
    PutU64(out, payload.size());
    PutU8(out, std::uint8_t(type));
    out.append(payload);
    PutU32(out, Check(type, payload));
}

std::string HeaderPayload(const Header& header) {
    std::string out;
    PutBytes(out, header.path);
    PutBytes(out, header.title);
    PutU8(out, header.file.known ? 1 : 0);
    PutU64(out, header.file.size);
    PutI64(out, header.file.mtimeNs);
    PutU64(out, header.file.inode);
    PutU64(out, header.file.device);
    PutU64(out, header.file.checksum);
    PutI64(out, header.createdMs);
    return out;
}

// Written back to back, `before`, the text and `after` have the layout AppendRecord gives. Both
// strings are cleared first, not appended to.
void SnapshotRecord(std::int64_t timeMs, const std::vector<std::size_t>& loneCrs,
                    std::string_view text, std::string& before, std::string& after) {
    std::string time;
    PutI64(time, timeMs);
    PutU64(time, loneCrs.size());
    for (std::size_t offset : loneCrs) PutU64(time, offset);
    before.clear();
    // The length covers the fields ahead of the text too: two lone CRs and 100 bytes of text give
    // 8 + 8 + 16 + 100 = 132.
    PutU64(before, time.size() + text.size());
    PutU8(before, std::uint8_t(RecordType::Snapshot));
    before.append(time);
    // Must feed the hash the same bytes in the same order as Check, or Parse would turn the
    // snapshot down.
    ContentHash hash;
    const char t = char(RecordType::Snapshot);
    hash.Add(std::string_view(&t, 1));
    hash.Add(time);
    hash.Add(text);
    after.clear();
    PutU32(after, std::uint32_t(hash.Value()));
}

// Edit records are built in place at the end of `out`: the length field is filled in once
// the payload is there, so that a large inserted text is copied once.
namespace {
// Returns an offset and not a pointer, because `out` may move in memory as the payload is added.
std::size_t BeginRecord(std::string& out, RecordType type) {
    const std::size_t at = out.size();
    PutU64(out, 0);
    PutU8(out, std::uint8_t(type));
    return at;
}
// Everything after the 8 length bytes and the type byte counts as payload, so this must run before
// anything else is appended to `out`.
void EndRecord(std::string& out, std::size_t at) {
    const std::size_t payloadAt = at + 9;
    const std::uint64_t size = out.size() - payloadAt;
    for (int i = 0; i < 8; ++i) out[at + std::size_t(i)] = char((size >> (8 * i)) & 0xFF);
    const auto type = RecordType(std::uint8_t(out[at + 8]));
    // Check is done before PutU32 starts to grow `out`, so the view into `out` is still valid
    // while it is hashed.
    PutU32(out, Check(type, std::string_view(out).substr(payloadAt, std::size_t(size))));
}
}  // namespace

void AppendInsert(std::string& out, std::int64_t timeMs, int line, int pos, std::string_view text,
                  const std::vector<std::size_t>& loneCrs) {
    const std::size_t at = BeginRecord(out, RecordType::Insert);
    PutI64(out, timeMs);
    PutI32(out, line);
    PutI32(out, pos);
    PutU64(out, loneCrs.size());
    for (std::size_t offset : loneCrs) PutU64(out, offset);
    // The text has no length of its own: the decoder takes all that follows the offsets.
    out.append(text);
    EndRecord(out, at);
}

void AppendDelete(std::string& out, std::int64_t timeMs, int startLine, int startChar, int endLine,
                  int endChar) {
    const std::size_t at = BeginRecord(out, RecordType::Delete);
    PutI64(out, timeMs);
    PutI32(out, startLine);
    PutI32(out, startChar);
    PutI32(out, endLine);
    PutI32(out, endChar);
    EndRecord(out, at);
}

void AppendReplace(std::string& out, std::int64_t timeMs, const std::vector<Point>& at,
                   int oldLength, std::string_view pieces, int pieceLength, bool repeated) {
    const std::size_t start = BeginRecord(out, RecordType::Replace);
    PutI64(out, timeMs);
    PutI32(out, oldLength);
    PutI32(out, pieceLength);
    PutU8(out, repeated ? 1 : 0);
    PutU64(out, at.size());
    for (const Point& p : at) {
        PutI32(out, p.x);
        PutI32(out, p.y);
    }
    out.append(pieces);
    EndRecord(out, start);
}

// `out.text` is a view into the edit's payload, so the edit must outlive it unchanged. The same
// goes for the pieces of a Replace.
bool Contents::Decode(const Edit& edit, Insert& out) {
    if (edit.type != RecordType::Insert) return false;
    Reader r(edit.payload);
    // Steps over the time, which Parse has already taken into account.
    r.U(8);
    out.line = int(std::uint32_t(r.U(4)));
    out.pos = int(std::uint32_t(r.U(4)));
    const std::uint64_t count = r.U(8);
    // Dividing avoids the overflow that `count * 8` could have with a broken count. With 20 bytes
    // left only 2 offsets fit, so a count of 3 is refused before the resize allocates.
    if (!r.Ok() || count > r.Rest().size() / 8) return false;
    out.loneCrs.resize(std::size_t(count));
    for (auto& offset : out.loneCrs) offset = std::size_t(r.U(8));
    out.text = r.Rest();
    return r.Ok();
}

bool Contents::Decode(const Edit& edit, Delete& out) {
    if (edit.type != RecordType::Delete) return false;
    Reader r(edit.payload);
    r.U(8);
    out.startLine = int(std::uint32_t(r.U(4)));
    out.startChar = int(std::uint32_t(r.U(4)));
    out.endLine = int(std::uint32_t(r.U(4)));
    out.endChar = int(std::uint32_t(r.U(4)));
    // This payload has a fixed size of 8 + 4 * 4 = 24 bytes, so anything left over means it is
    // malformed.
    return r.Ok() && r.Rest().empty();
}

bool Contents::Decode(const Edit& edit, Replace& out) {
    if (edit.type != RecordType::Replace) return false;
    Reader r(edit.payload);
    r.U(8);
    out.oldLength = int(std::uint32_t(r.U(4)));
    out.pieceLength = int(std::uint32_t(r.U(4)));
    out.repeated = r.U(1) != 0;
    const std::uint64_t count = r.U(8);
    // A point is two 4-byte numbers, hence 8 bytes each here as well.
    if (!r.Ok() || count > r.Rest().size() / 8) return false;
    out.at.resize(std::size_t(count));
    for (Point& p : out.at) {
        p.x = int(std::uint32_t(r.U(4)));
        p.y = int(std::uint32_t(r.U(4)));
    }
    out.pieces = r.Rest();
    return r.Ok();
}

bool Parse(std::string_view bytes, Contents& contents) {
    contents = Contents{};
    if (bytes.substr(0, kMagic.size()) != kMagic) return false;
    std::string_view rest = bytes.substr(kMagic.size());
    bool haveHeader = false;
    while (!rest.empty()) {
        Reader r(rest);
        const std::uint64_t size = r.U(8);
        const auto type = RecordType(std::uint8_t(r.U(1)));
        // The size is shown to fit first, so the subtraction cannot wrap. With 10 bytes left and a
        // size of 8, only 2 remain for the 4-byte check, and the record counts as cut off.
        if (!r.Ok() || size > r.Rest().size() || r.Rest().size() - size < 4) break;
        const std::string_view payload = r.Rest().substr(0, std::size_t(size));
        Reader tail(r.Rest().substr(std::size_t(size)));
        if (std::uint32_t(tail.U(4)) != Check(type, payload)) break;
        const std::size_t whole = 8 + 1 + std::size_t(size) + 4;

        if (!haveHeader) {
            if (type != RecordType::Header || !ParseHeader(payload, contents.header)) return false;
            haveHeader = true;
            contents.lastEditMs = contents.header.createdMs;
        } else if (type == RecordType::Snapshot) {
            Reader s(payload);
            const std::int64_t time = std::int64_t(s.U(8));
            const std::uint64_t count = s.U(8);
            // Tested before `contents` is changed, so a malformed snapshot leaves the earlier
            // snapshot and edits in place.
            if (!s.Ok() || count > s.Rest().size() / 8) break;
            contents.snapshotLoneCrs.resize(std::size_t(count));
            for (auto& offset : contents.snapshotLoneCrs) offset = std::size_t(s.U(8));
            contents.hasSnapshot = true;
            contents.snapshot.assign(s.Rest());
            // The snapshot already contains the effect of the edits before it; kept, they would be
            // applied twice.
            contents.edits.clear();
            contents.lastEditMs = time;
        } else if (type == RecordType::Insert || type == RecordType::Delete ||
                   type == RecordType::Replace) {
            Reader e(payload);
            const std::int64_t time = std::int64_t(e.U(8));
            if (!e.Ok()) break;
            contents.edits.push_back({type, std::string(payload)});
            // Edits only move the time forward, so a clock set back between two of them does not
            // lower it.
            if (time > contents.lastEditMs) contents.lastEditMs = time;
        } else {
            break;  // a record of a kind this program does not know: read no further
        }
        // A break above skips this, so the record that stopped the loop stays in `rest` and is
        // counted in the trailing bytes with all that follows it.
        rest.remove_prefix(whole);
    }
    contents.trailingBytes = rest.size();
    return haveHeader;
}

}  // namespace journal_format
