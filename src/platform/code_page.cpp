/*
 * Converts between code page bytes and UTF-16, one character at a time. Both directions use the
 * same table for 0x80..0x9F and keep the value elsewhere, so each byte survives a round trip.
 */
#include "platform/code_page.h"

namespace {
// 0x80..0x9F. Bytes without a printable assignment map to the C1 control of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

char16_t ByteToUnicode(std::uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

int UnicodeToByte(char32_t ch) {
    // U+0080..U+009F must go to the table search: U+0081 is listed there and gives 0x81, but
    // U+0080 is not and gives -1, because byte 0x80 stands for U+20AC.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<int>(ch);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == ch) return 0x80 + i;
    return -1;
}

std::u16string BytesToUtf16(std::string_view bytes) {
    std::u16string out;
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = ByteToUnicode(static_cast<std::uint8_t>(bytes[i]));
    return out;
}

std::string Utf16ToBytes(std::u16string_view text, int* unmapped) {
    std::string out;
    out.reserve(text.size());
    int missing = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t ch = text[i];
        // A surrogate pair is one character, and never has a byte.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
            ++missing;
            continue;
        }
        // A lone surrogate also gets here; it is not in the table, so it counts as one missing
        // character.
        int b = UnicodeToByte(ch);
        if (b < 0) {
            ++missing;
            continue;
        }
        out.push_back(static_cast<char>(b));
    }
    if (unmapped) *unmapped = missing;
    return out;
}
