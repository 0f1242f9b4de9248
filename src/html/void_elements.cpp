/*
 * Tells void elements by folding the name's ASCII capitals into a small stack buffer and searching
 * a fixed list for the result.
 */
#include "html/void_elements.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 18> kVoid = {
    "area", "base",  "basefont", "bgsound", "br",   "col",   "embed",  "frame", "hr",
    "img",  "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};

// Bounds both the accepted names and the fold buffer, so a longer entry in the list needs it
// raised.
constexpr std::size_t kLongest = 8;  // "basefont"

}  // namespace

bool IsVoidElement(std::string_view name) {
    if (name.empty() || name.size() > kLongest) return false;
    char lower[kLongest];
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    const std::string_view folded(lower, name.size());
    return std::find(kVoid.begin(), kVoid.end(), folded) != kVoid.end();
}
