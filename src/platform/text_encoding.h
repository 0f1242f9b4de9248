#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a document's bytes become characters. Text stays bytes (a position is a byte
// offset); the encoding decides only how bytes are shown and how typed, pasted and
// dropped text becomes bytes. A document is UTF-8 when all of its bytes are valid UTF-8,
// windows-1252 otherwise, which gives every byte a character of its own.
enum class TextEncoding : std::uint8_t { Utf8, Windows1252 };

// True when no byte has its high bit set. Checks a word at a time, so long lines of
// plain ASCII (one byte, one character, one column) are recognised quickly.
bool IsAscii(std::string_view bytes);
// The number of leading bytes without the high bit set, found the same way.
std::size_t AsciiPrefix(std::string_view bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. A byte order
// mark is an ordinary valid character.
bool IsValidUtf8(std::string_view bytes);

TextEncoding DetectEncoding(std::string_view bytes);

// Characters within a line of bytes. In UTF-8 a valid sequence is one character and any
// byte that does not start one is a character by itself, so every byte belongs to exactly
// one character and stepping never gets stuck. In windows-1252 every byte is a character.

// The character at byte `pos` (< line.size()): its code point and its length in bytes.
// A byte that is not valid UTF-8 decodes as U+FFFD with length 1.
char32_t DecodeChar(std::string_view line, int pos, TextEncoding encoding, int& length);
// The boundary after the character at `pos`; line.size() when `pos` is at or past it.
int NextCharBoundary(std::string_view line, int pos, TextEncoding encoding);
// The boundary before `pos`; 0 when `pos` is 0.
int PrevCharBoundary(std::string_view line, int pos, TextEncoding encoding);
// The start of the character that holds byte `pos`: `pos` itself when a character starts
// there (or at the line's end), the start of the sequence it lies inside otherwise.
int CharStartAt(std::string_view line, int pos, TextEncoding encoding);

// Cells a character takes in a fixed-pitch grid: 2 for East Asian wide and fullwidth
// characters, 1 for everything else (combining marks included, so that every character
// is a caret stop of its own).
int CellWidth(char32_t ch);

// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, char32_t ch);

// Bytes to characters for painting and for the clipboard.
std::u32string DecodeText(std::string_view bytes, TextEncoding encoding);
std::u16string DecodeTextUtf16(std::string_view bytes, TextEncoding encoding);

enum class EncodeStatus {
    Encoded,
    // The text holds a NUL, which a document cannot: nothing was produced.
    HasNul,
};

// Typed, pasted or dropped text (UTF-16, as the toolkit hands it over) into the
// document's bytes: UTF-8 as it is; in windows-1252 a character without a byte becomes an
// HTML character reference such as "&#x2713;", so no character is ever dropped. An
// unpaired surrogate stands for U+FFFD. `out` is replaced; on HasNul it is left empty.
EncodeStatus EncodeText(std::u16string_view text, TextEncoding encoding, std::string& out);
