/*
 * Turns a rewrite's record into bytes and back, and builds the file names that tie copies and
 * records to a path. Encoding and decoding must keep the same field order and widths, since the
 * bytes carry no field names. The completion mark is computed from the encoded bytes, so decoding
 * can recompute it and compare. Both kinds of name carry the same path hash, which CopyTag reads
 * back out of a copy's name.
 */
#include "files/rewrite_record.h"

#include <cctype>

#include "files/content_hash.h"

namespace {

constexpr std::string_view kMagic = "TVRW\x01";
// Paths beyond this are no paths of ours: a damaged length must not make a huge string.
constexpr std::uint32_t kMaxField = 1 << 16;
constexpr std::uint64_t kMarkSalt = 0x636F707920646F6Eull;
constexpr std::size_t kCopyNamePart = 100;
constexpr std::size_t kTagLength = 16;
constexpr std::string_view kCopySuffix = ".bak";

// Lowest byte first, whatever the machine's byte order: 0x0102 in 4 bytes gives 02 01 00 00.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

void PutField(std::string& out, std::string_view field) {
    PutNumber(out, field.size(), 4);
    out.append(field);
}

class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool Number(std::uint64_t& value, int bytes) {
        if (rest_.size() < std::size_t(bytes)) return false;
        value = 0;
        // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended into the
        // higher bits.
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t(std::uint8_t(rest_[i])) << (8 * i);
        rest_.remove_prefix(std::size_t(bytes));
        return true;
    }
    bool Field(std::string& field) {
        std::uint64_t size = 0;
        // The length is checked against what is left before anything is allocated. A failure may
        // leave the length already consumed, so a caller must stop at the first false.
        if (!Number(size, 4) || size > kMaxField || size > rest_.size()) return false;
        field.assign(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return true;
    }
    std::size_t Left() const { return rest_.size(); }

private:
    std::string_view rest_;
};

}  // namespace

std::string EncodeRewriteRecord(const RewriteRecord& record) {
    std::string out(kMagic);
    PutField(out, record.path);
    PutField(out, record.copy);
    for (std::uint64_t value :
         {record.device, record.inode, record.oldSize, record.newSize, record.newChecksum})
        PutNumber(out, value, 8);
    // The hash is taken before its own eight bytes are appended, so it covers the magic, both
    // paths and the five numbers.
    PutNumber(out, ContentHash::Of(out), 8);
    return out;
}

std::string CopyCompleteMark(std::string_view encoded) {
    std::string mark;
    PutNumber(mark, ContentHash::Of(encoded) ^ kMarkSalt, 8);
    return mark;
}

bool DecodeRewriteRecord(std::string_view bytes, RewriteRecord& record) {
    if (!bytes.starts_with(kMagic)) return false;
    Reader in(bytes.substr(kMagic.size()));
    RewriteRecord got;
    std::uint64_t checksum = 0;
    if (!in.Field(got.path) || !in.Field(got.copy) || !in.Number(got.device, 8) ||
        !in.Number(got.inode, 8) || !in.Number(got.oldSize, 8) || !in.Number(got.newSize, 8) ||
        !in.Number(got.newChecksum, 8))
        return false;
    // Taken before the checksum is read, so that it ends where the hashed bytes end; `encoded`
    // below is taken after and includes the checksum, as the mark requires.
    const std::string_view body = bytes.substr(0, bytes.size() - in.Left());
    if (!in.Number(checksum, 8) || checksum != ContentHash::Of(body)) return false;
    if (got.path.empty() || got.copy.empty()) return false;
    const std::string_view encoded = bytes.substr(0, bytes.size() - in.Left());
    const std::string_view tail = bytes.substr(encoded.size());
    // A torn mark is no mark: the file was not touched before the whole mark was synced.
    got.copyComplete = tail == CopyCompleteMark(encoded);
    // An empty tail or one of 1 to 7 bytes passes as a record without a mark; eight or more bytes
    // that differ from the mark reject the whole record.
    if (!tail.empty() && !got.copyComplete && tail.size() >= 8) return false;
    record = std::move(got);
    return true;
}

std::string PathTag(std::string_view path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t hash = ContentHash::Of(path);
    std::string tag(16, '0');
    // Filled from the last digit backwards, so small hashes keep their leading zeros: 0x2a ends in
    // "2a" after fourteen zeros.
    for (int i = 15; i >= 0; --i, hash >>= 4) tag[std::size_t(i)] = kHex[hash & 0xF];
    return tag;
}

std::string CopyName(std::string_view path, std::string_view random) {
    // Without a slash, rfind gives npos, and adding 1 wraps to 0: the whole path is the name.
    std::string_view name = path.substr(path.rfind('/') + 1);
    return std::string(name.substr(0, kCopyNamePart)) + "." + PathTag(path) + "." +
           std::string(random) + std::string(kCopySuffix);
}

std::string CopyTag(std::string_view name) {
    if (!name.ends_with(kCopySuffix)) return {};
    name.remove_suffix(kCopySuffix.size());
    const std::size_t randomDot = name.rfind('.');
    // Parsed from the end because the file's own name may hold dots. For "a.txt.<tag>.<random>",
    // randomDot is 22, the tag starts at 6 and the dot before it is at 5.
    if (randomDot == std::string_view::npos || randomDot < kTagLength + 1 ||
        randomDot + 1 == name.size() || name[randomDot - kTagLength - 1] != '.')
        return {};
    for (char c : name.substr(randomDot + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    }
    const std::string_view tag = name.substr(randomDot - kTagLength, kTagLength);
    for (char c : tag) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c)))
            return {};
    }
    return std::string(tag);
}

std::string RecordName(std::string_view path, std::string_view random) {
    return PathTag(path) + "." + std::string(random) + std::string(kRecordSuffix);
}
