#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a line ends. Every line but the last ends with a break and remembers which one, so
// that a file with any mix of breaks is saved exactly as it was read.
enum class LineBreak : std::uint8_t { None, CrLf, Lf, Cr };

// The bytes of a break: "\r\n", "\n", "\r", or nothing for None.
std::string_view LineBreakBytes(LineBreak lineBreak);

// Finds the line breaks of a text in order: CR LF, a lone LF and a lone CR each end a
// line. The next CR and the next LF are searched for separately and each search is
// repeated only once the scan has passed its result, so a text that uses one kind of
// break costs one memchr per line, and the other kind is looked for once.
class LineBreakFinder {
public:
    LineBreakFinder(const char* begin, const char* end);
    // The first break at or after `from` (which only moves forward from call to call):
    // its first byte and its kind, or `end` and None when no break is left.
    const char* Next(const char* from, LineBreak& kind);

private:
    const char* Find(const char*& cached, char byte, const char* from) const;

    const char* end_;
    const char* nextCr_;  // null once no CR is left
    const char* nextLf_;  // null once no LF is left
};

// The text with every line break written as `style` (which must not be None).
std::string WithLineBreaks(std::string_view text, LineBreak style);

// The clipboard and drags carry LF breaks, the platform's convention; a pasted or dropped
// text is turned back into the document's style by WithLineBreaks (and the buffer's
// insertion does the same for any text it is given).
inline std::string ToClipboardText(std::string_view text) {
    return WithLineBreaks(text, LineBreak::Lf);
}
