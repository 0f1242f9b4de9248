/*
 * Weighs what a document's bytes look like against the charset its page declares. The one-argument
 * DocumentEncoding has DetectEncoding judge the bytes and passes the verdict to the overload that
 * decides. That one consults DeclaredCharset when the verdict is UTF-8 and no byte order mark
 * leads the bytes. No state is kept between calls.
 */
#include "editor/text/declared_charset.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {
constexpr std::size_t kPrescan = 1024;

bool IsUtf8Label(std::string_view label) {
    return label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8" ||
           label == "unicode11utf8" || label == "unicode20utf8" || label == "x-unicode20utf8";
}

// The cast comes first because std::tolower is undefined for negative values other than EOF, which
// bytes above 127 become where char is signed.
char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// Case-blind search in `text` from `from`.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
    // A start beyond the text is clamped to its end, since forming an iterator further out would
    // be undefined.
    auto it = std::search(text.begin() + std::ptrdiff_t(std::min(from, text.size())), text.end(),
                          what.begin(), what.end(),
                          [](char a, char b) { return Lower(a) == Lower(b); });
    return it == text.end() ? std::string_view::npos : std::size_t(it - text.begin());
}
}  // namespace

std::string DeclaredCharset(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, std::min(bytes.size(), kPrescan));
    for (std::size_t meta = FindNoCase(head, "<meta", 0); meta != std::string_view::npos;
         meta = FindNoCase(head, "<meta", meta + 5)) {
        // A tag without its closing bracket inside the prescan is read to the end of `head`.
        const std::size_t close = head.find('>', meta);
        const std::string_view tag = head.substr(meta, close == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : close - meta);
        // The word is sought anywhere in the tag, so charset="x" and content="text/html;
        // charset=x" go through the same steps.
        std::size_t at = FindNoCase(tag, "charset", 0);
        if (at == std::string_view::npos) continue;
        at += 7;
        while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
        if (at >= tag.size() || tag[at] != '=') continue;
        ++at;
        while (at < tag.size() && (std::isspace(static_cast<unsigned char>(tag[at])) ||
                                   tag[at] == '"' || tag[at] == '\''))
            ++at;
        // For charset = "UTF-8" the spaces and the opening quote are already skipped, and the
        // closing quote ends the label as utf-8. An empty label lets the search go on to the next
        // meta tag.
        std::string label;
        while (at < tag.size() && !std::isspace(static_cast<unsigned char>(tag[at])) &&
               tag[at] != '"' && tag[at] != '\'' && tag[at] != ';' && tag[at] != '/')
            label += Lower(tag[at++]);
        if (!label.empty()) return label;
    }
    return {};
}

TextEncoding DocumentEncoding(std::string_view bytes) {
    return DocumentEncoding(bytes, DetectEncoding(bytes));
}

TextEncoding DocumentEncoding(std::string_view bytes, TextEncoding byBytes) {
    if (byBytes != TextEncoding::Utf8 || bytes.starts_with("\xEF\xBB\xBF")) return byBytes;
    const std::string declared = DeclaredCharset(bytes);
    // Any other charset the page names: the bytes are kept as they are either way, and
    // characters typed in are written as the page says its bytes mean.
    return declared.empty() || IsUtf8Label(declared) ? TextEncoding::Utf8
                                                     : TextEncoding::Windows1252;
}
