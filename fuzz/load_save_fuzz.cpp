// Any bytes loaded into a buffer and taken out again as the text to save: they come back
// as they went in, except that the text stops at its first NUL. Lines end at CR LF, LF
// or CR and keep their break.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/text/text_buffer.h"

namespace {

std::string Saved(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

void Printable(const char* label, std::string_view text) {
    std::fprintf(stderr, "%s (%zu bytes):", label, text.size());
    for (unsigned char c : text) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
}

[[noreturn]] void Fail(const char* what, std::string_view in, std::string_view expected,
                       std::string_view got) {
    std::fprintf(stderr, "load and save: %s\n", what);
    Printable("loaded", in);
    Printable("expected", expected);
    Printable("got", got);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string expected = Saved(bytes);

    CTextBuffer buffer;
    buffer.LoadWholeText(nullptr, bytes);
    std::string saved = buffer.GetWholeText();
    if (saved != expected) Fail("saved text", bytes, expected, saved);

    // One line per break (a CR LF is one), none holding a CR or an LF.
    int breaks = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == '\n' && i > 0 && expected[i - 1] == '\r') continue;
        breaks += expected[i] == '\r' || expected[i] == '\n';
    }
    if (buffer.LineCount() != breaks + 1) Fail("line count", bytes, expected, saved);
    for (int line = 0; line < buffer.LineCount(); ++line) {
        if (buffer.Line(line).find_first_of("\r\n") != std::string_view::npos)
            Fail("a break inside a line", bytes, expected, saved);
    }
    const bool utf8 = buffer.Encoding() == TextEncoding::Utf8;
    if (utf8 != IsValidUtf8(expected)) Fail("encoding", bytes, expected, saved);
    // A loaded text is the base of its history.
    if (buffer.IsTextModified() || buffer.CanUndo() || buffer.CanRedo())
        Fail("history after a load", bytes, expected, saved);

    // What was saved loads back to itself, into a buffer that held something else.
    buffer.LoadWholeText(nullptr, saved.empty() ? "x" : "");
    buffer.LoadWholeText(nullptr, saved);
    std::string again = buffer.GetWholeText();
    if (again != saved) Fail("saved text loaded again", saved, saved, again);
    return 0;
}
