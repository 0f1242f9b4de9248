/*
 * Converts document bytes, UTF-8 or Windows-1252, to and from Unicode, and finds character
 * boundaries and cell widths. UTF-8 decoding and stepping rest on ValidSequenceLength: a byte that
 * starts no valid sequence counts as a character of its own, decoded as U+FFFD, so the boundary
 * functions and the decoders agree on where characters lie. Encoding takes UTF-16 and refuses text
 * that holds a NUL. The functions keep no state between calls.
 */
#include "platform/text_encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/code_page.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// The top bit of each of eight bytes: a word ANDed with this is zero exactly when all eight are
// ASCII.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Copies instead of casting the pointer, because p may be unaligned. Eight bytes must be readable
// at p.
std::uint64_t LoadWord(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence starting at `p`, or 0 when none starts there.
int ValidSequenceLength(const unsigned char* p, const unsigned char* end) {
    // Read without a bounds check, so p must lie before end.
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    const std::ptrdiff_t left = end - p;
    // Leads 0xC0 and 0xC1 are left out, since they could only spell values below 0x80 in two
    // bytes.
    if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && IsContinuation(p[1]) ? 2 : 0;
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    int length;
    if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first value that needs three bytes; ED 9F BF is U+D7FF, the last
        // one before the surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test has to come first: it keeps p[1] and the bytes after it from being read past
    // end.
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (int i = 2; i < length; ++i)
        if (!IsContinuation(p[i])) return 0;
    return length;
}

// Checks nothing, so length must be a non-zero result of ValidSequenceLength for p. E2 82 AC joins
// 0x2, 0x02 and 0x2C into U+20AC.
char32_t DecodeValid(const unsigned char* p, int length) {
    switch (length) {
        case 1:
            return p[0];
        case 2:
            return char32_t(p[0] & 0x1F) << 6 | char32_t(p[1] & 0x3F);
        case 3:
            return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F);
        default:
            return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                   char32_t(p[2] & 0x3F) << 6 | char32_t(p[3] & 0x3F);
    }
}

void AppendUtf16(std::u16string& out, char32_t ch) {
    if (ch < 0x10000) {
        out += char16_t(ch);
        return;
    }
    // U+1F600 leaves 0xF600 here, which splits into 0x3D and 0x200 and gives the pair D83D DE00.
    ch -= 0x10000;
    out += char16_t(0xD800 + (ch >> 10));
    out += char16_t(0xDC00 + (ch & 0x3FF));
}

void AppendReference(std::string& out, char32_t ch) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Eight hex digits hold any 32-bit value, so the buffer cannot overflow.
    char digits[8];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse, so U+4E2D becomes "&#x4E2D;".
    // Testing at the end gives even zero one digit.
    do {
        digits[n++] = kHex[ch & 0xF];
        ch >>= 4;
    } while (ch != 0);
    out += "&#x";
    while (n > 0) out += digits[--n];
    out += ';';
}

// Both ends are inclusive. The table below must stay sorted and free of overlaps, because
// CellWidth searches it by halves.
struct Range {
    char32_t first;
    char32_t last;
};

// East Asian Wide (W) and Fullwidth (F) characters.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x2E99},
    {0x2E9B, 0x2EF3},   {0x2F00, 0x2FD5},   {0x2FF0, 0x2FFF},   {0x3000, 0x303E},
    {0x3041, 0x3096},   {0x3099, 0x30FF},   {0x3105, 0x312F},   {0x3131, 0x318E},
    {0x3190, 0x31E3},   {0x31EF, 0x321E},   {0x3220, 0x3247},   {0x3250, 0x4DBF},
    {0x4E00, 0xA48C},   {0xA490, 0xA4C6},   {0xA960, 0xA97C},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE52},   {0xFE54, 0xFE66},
    {0xFE68, 0xFE6B},   {0xFF01, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x16FF0, 0x16FF1}, {0x17000, 0x187F7}, {0x18800, 0x18CD5}, {0x18D00, 0x18D08},
    {0x1AFF0, 0x1AFF3}, {0x1AFF5, 0x1AFFB}, {0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B122},
    {0x1B132, 0x1B132}, {0x1B150, 0x1B152}, {0x1B155, 0x1B155}, {0x1B164, 0x1B167},
    {0x1B170, 0x1B2FB}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248},
    {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335},
    {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3},
    {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440},
    {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567},
    {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F},
    {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7},
    {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB},
    {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
    {0x1FA70, 0x1FA7C}, {0x1FA80, 0x1FA88}, {0x1FA90, 0x1FABD}, {0x1FABF, 0x1FAC5},
    {0x1FACE, 0x1FADB}, {0x1FAE0, 0x1FAE8}, {0x1FAF0, 0x1FAF8}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

}  // namespace

// The value alone picks the length, so ch must be a valid code point and not a surrogate. U+00E9
// gives C3 A9.
void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

bool IsAscii(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    // Four words per step, their high bits gathered: the compiler turns this into
    // vector loads where it can.
    while (n >= 32) {
        // OR keeps a high bit from any of the four words, so one test covers 32 bytes.
        std::uint64_t any = LoadWord(p) | LoadWord(p + 8) | LoadWord(p + 16) | LoadWord(p + 24);
        if (any & kHighBits) return false;
        p += 32;
        n -= 32;
    }
    while (n >= 8) {
        if (LoadWord(p) & kHighBits) return false;
        p += 8;
        n -= 8;
    }
    for (; n > 0; ++p, --n)
        if (*p & 0x80) return false;
    return true;
}

// Counts the leading ASCII bytes, giving the whole size when there are no others. The first loop
// only skips clean blocks; the second finds the exact byte in the block that stopped it.
std::size_t AsciiPrefix(std::string_view bytes) {
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = base;
    std::size_t n = bytes.size();
    while (n >= 32 &&
           !((LoadWord(p) | LoadWord(p + 8) | LoadWord(p + 16) | LoadWord(p + 24)) & kHighBits)) {
        p += 32;
        n -= 32;
    }
    // The first high bit of a word (the tail read into a zeroed word) gives its byte.
    while (n > 0) {
        std::uint64_t word = 0;
        // A tail shorter than eight bytes leaves the rest of the word zero, which cannot show a
        // high bit.
        std::memcpy(&word, p, std::min<std::size_t>(n, 8));
        // If byte 2 is the first non-ASCII one, a little-endian word has its lowest high bit at
        // 23, and 23 / 8 is 2. A big-endian word has 16 zeros before it, and 16 / 8 is 2 as well.
        if (std::uint64_t high = word & kHighBits)
            return std::size_t(p - base) + std::size_t((std::endian::native == std::endian::little
                                                            ? std::countr_zero(high)
                                                            : std::countl_zero(high)) /
                                                       8);
        const std::size_t step = std::min<std::size_t>(n, 8);
        p += step;
        n -= step;
    }
    return std::size_t(p - base);
}

bool IsValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // p stands at the start of a sequence on each pass, so skipping a block of pure ASCII
        // cannot cut a character in two. A block with other bytes is taken one sequence at a time
        // until a fast step fits again.
        if (end - p >= 32 &&
            !((LoadWord(p) | LoadWord(p + 8) | LoadWord(p + 16) | LoadWord(p + 24)) & kHighBits)) {
            p += 32;
            continue;
        }
        if (end - p >= 8 && !(LoadWord(p) & kHighBits)) {
            p += 8;
            continue;
        }
        int length = ValidSequenceLength(p, end);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

// Empty and pure ASCII input count as UTF-8; a single invalid sequence anywhere makes the whole
// input Windows-1252.
TextEncoding DetectEncoding(std::string_view bytes) {
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

// Needs 0 <= pos < line.size(). The length is set to at least 1 on each path, which is what lets
// the decoding loops end.
char32_t DecodeChar(std::string_view line, int pos, TextEncoding encoding, int& length) {
    const auto* p = reinterpret_cast<const unsigned char*>(line.data()) + pos;
    if (encoding == TextEncoding::Windows1252) {
        length = 1;
        return ByteToUnicode(*p);
    }
    length =
        ValidSequenceLength(p, reinterpret_cast<const unsigned char*>(line.data()) + line.size());
    if (length == 0) {
        // Only one byte is consumed, so a line ending in a cut-off E2 82 gives two replacement
        // characters.
        length = 1;
        return kReplacement;
    }
    return DecodeValid(p, length);
}

int NextCharBoundary(std::string_view line, int pos, TextEncoding encoding) {
    const int size = int(line.size());
    if (pos >= size) return size;
    if (encoding == TextEncoding::Windows1252) return pos + 1;
    int length = 0;
    // Only the length matters here; going through DecodeChar keeps the steps equal to the
    // decoders'.
    DecodeChar(line, pos, encoding, length);
    return pos + length;
}

int PrevCharBoundary(std::string_view line, int pos, TextEncoding encoding) {
    if (pos <= 0) return 0;
    if (encoding == TextEncoding::Windows1252) return pos - 1;
    // A valid sequence never has a lead byte inside it, so the one ending exactly at `pos`
    // (if any) is the character forward stepping finds there too.
    const auto* base = reinterpret_cast<const unsigned char*>(line.data());
    // Finds the nearest byte before pos that is not a continuation. Length 1 needs no try, as the
    // fallback of one byte back covers ASCII and stray bytes.
    for (int length = 2; length <= 4 && length <= pos; ++length) {
        const unsigned char* start = base + pos - length;
        if (IsContinuation(*start)) continue;
        // The sequence must end exactly at pos. After C3 A9 the step is two bytes; after 41 A9 the
        // lead's length is 1, not 2, so the stray A9 is stepped over alone.
        return ValidSequenceLength(start, base + pos) == length ? pos - length : pos - 1;
    }
    return pos - 1;
}

int CharStartAt(std::string_view line, int pos, TextEncoding encoding) {
    const int size = int(line.size());
    if (pos <= 0) return 0;
    if (pos >= size) return size;
    const auto* base = reinterpret_cast<const unsigned char*>(line.data());
    if (encoding == TextEncoding::Windows1252 || !IsContinuation(base[pos])) return pos;
    // Only a lead byte at most three bytes back can begin a sequence reaching `pos`.
    for (int back = 1; back <= 3 && back <= pos; ++back) {
        const unsigned char* start = base + pos - back;
        if (IsContinuation(*start)) continue;
        // The sequence must reach beyond pos to own that byte. In E2 82 AC with pos at AC, back is
        // 2 and the length 3, so the start is E2; in 41 82 the length 1 does not exceed back 1, so
        // 82 is its own start.
        return ValidSequenceLength(start, base + size) > back ? pos - back : pos;
    }
    return pos;
}

int CellWidth(char32_t ch) {
    if (ch < kWide[0].first) return 1;
    const Range* end = std::end(kWide);
    // Finds the first range that starts after ch, so only the one before it can hold ch. U+3042
    // falls in 0x3041 to 0x3096 and takes 2 cells; U+303F is past the end of 0x3000 to 0x303E and
    // takes 1.
    const Range* it =
        std::upper_bound(std::begin(kWide), end, ch,
                         [](char32_t value, const Range& range) { return value < range.first; });
    return it != std::begin(kWide) && ch <= std::prev(it)->last ? 2 : 1;
}

std::u32string DecodeText(std::string_view bytes, TextEncoding encoding) {
    std::u32string out;
    // Each character uses at least one byte, so this room is enough.
    out.reserve(bytes.size());
    for (int pos = 0; pos < int(bytes.size());) {
        int length = 1;
        out += DecodeChar(bytes, pos, encoding, length);
        pos += length;
    }
    return out;
}

std::u16string DecodeTextUtf16(std::string_view bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252) return BytesToUtf16(bytes);
    std::u16string out;
    // Enough here too: a surrogate pair's two units come from four bytes.
    out.reserve(bytes.size());
    for (int pos = 0; pos < int(bytes.size());) {
        int length = 1;
        AppendUtf16(out, DecodeChar(bytes, pos, encoding, length));
        pos += length;
    }
    return out;
}

namespace {
// `text` as UTF-8 into `out`, ASCII sixteen units at a time (most pasted text is ASCII):
// the room for one byte a unit is made once and grown only for other characters. False
// at a NUL.
bool EncodeUtf8(std::u16string_view text, std::string& out) {
    const std::size_t size = text.size();
    const char16_t* units = text.data();
    // From here out.size() is room, not length: n counts the bytes written. The room left past n
    // is kept at one byte or more for each unit still to read, which the unchecked writes below
    // rely on.
    out.resize(size);
    std::size_t n = 0;
    for (std::size_t i = 0; i < size;) {
#if defined(__SSE2__)
        // The mask picks the bits that are zero in a unit below 0x80.
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= size; i += 16, n += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
            // Lanes above zero and below 0x80.
            const __m128i asciiA = _mm_andnot_si128(_mm_cmpeq_epi16(a, zero),
                                                    _mm_cmpeq_epi16(_mm_and_si128(a, high), zero));
            const __m128i asciiB = _mm_andnot_si128(_mm_cmpeq_epi16(b, zero),
                                                    _mm_cmpeq_epi16(_mm_and_si128(b, high), zero));
            // Sixteen bytes of ones mean that all sixteen units are ASCII and none is NUL.
            // Otherwise the code below takes one unit and the outer loop tries a block again.
            if (_mm_movemask_epi8(_mm_and_si128(asciiA, asciiB)) != 0xFFFF) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + n), _mm_packus_epi16(a, b));
        }
        // The blocks may have used up the text, and units[i] would then lie past its end.
        if (i == size) break;
#endif
        char32_t ch = units[i];
        // Leaves out partly filled; EncodeText clears it.
        if (ch == 0) return false;
        if (ch < 0x80) {
            out[n++] = char(ch);
            ++i;
            continue;
        }
        std::size_t used = 1;
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. A surrogate without its
        // partner has no UTF-8 form and becomes U+FFFD.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            used = 2;
        } else if (ch >= 0xD800 && ch <= 0xDFFF) {
            ch = kReplacement;
        }
        i += used;
        // Room for this character and a byte for each unit after it.
        const std::size_t need = n + 4 + (size - i);
        // Growing by at least half keeps reallocations few. With ten units and a non-ASCII first
        // one, need is 0 + 4 + 9 = 13 and the buffer goes from 10 to 15.
        if (need > out.size()) out.resize(std::max(need, out.size() + out.size() / 2));
        // Taken after the resize, which may move the buffer.
        char* to = out.data() + n;
        if (ch < 0x800) {
            to[0] = char(0xC0 | (ch >> 6));
            to[1] = char(0x80 | (ch & 0x3F));
            n += 2;
        } else if (ch < 0x10000) {
            to[0] = char(0xE0 | (ch >> 12));
            to[1] = char(0x80 | ((ch >> 6) & 0x3F));
            to[2] = char(0x80 | (ch & 0x3F));
            n += 3;
        } else {
            to[0] = char(0xF0 | (ch >> 18));
            to[1] = char(0x80 | ((ch >> 12) & 0x3F));
            to[2] = char(0x80 | ((ch >> 6) & 0x3F));
            to[3] = char(0x80 | (ch & 0x3F));
            n += 4;
        }
    }
    out.resize(n);
    return true;
}
}  // namespace

// Replaces what out held, and leaves it empty when the result is HasNul.
EncodeStatus EncodeText(std::u16string_view text, TextEncoding encoding, std::string& out) {
    out.clear();
    if (encoding == TextEncoding::Utf8) {
        if (EncodeUtf8(text, out)) return EncodeStatus::Encoded;
        out.clear();
        return EncodeStatus::HasNul;
    }
    // Tested before anything is written, so out is still empty on this return.
    if (text.find(u'\0') != std::u16string_view::npos) return EncodeStatus::HasNul;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t ch = text[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The increment consumes the low surrogate; the loop's own then moves to the next
            // character.
            ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (ch >= 0xD800 && ch <= 0xDFFF) {
            ch = kReplacement;
        }
        // A negative result means the code page has no byte for ch, which is then written as a
        // character reference in plain ASCII.
        int byte = UnicodeToByte(ch);
        if (byte >= 0)
            out += char(byte);
        else
            AppendReference(out, ch);
    }
    return EncodeStatus::Encoded;
}
