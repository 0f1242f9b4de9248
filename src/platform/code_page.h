#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// windows-1252 as the web defines it, which gives every one of the 256 bytes its own
// character, so bytes always come back unchanged. The encoding of documents that are not
// UTF-8 (see text_encoding.h), and of settings strings.

char16_t ByteToUnicode(std::uint8_t byte);

// The byte for a character, or -1 when the code page has none.
int UnicodeToByte(char32_t ch);

std::u16string BytesToUtf16(std::string_view bytes);

// Converts UTF-16 text to bytes. Characters without a byte are dropped and counted in
// `unmapped` (when given), so callers can refuse or report them.
std::string Utf16ToBytes(std::u16string_view text, int* unmapped = nullptr);
