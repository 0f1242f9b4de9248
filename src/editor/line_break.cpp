/*
 * Looks for CR and LF through two cached positions and reports whichever comes first, joining CR
 * LF into one break. WithLineBreaks walks a text this way, copying what lies between breaks and
 * writing the wanted break in place of each. A caller must step past the whole break it was given
 * before asking for the next.
 */
#include "editor/line_break.h"

#include <cassert>
#include <cstring>

std::string_view LineBreakBytes(LineBreak lineBreak) {
    switch (lineBreak) {
        case LineBreak::CrLf:
            return "\r\n";
        case LineBreak::Lf:
            return "\n";
        case LineBreak::Cr:
            return "\r";
        case LineBreak::None:
            break;
    }
    return {};
}

namespace {
const char* Search(const char* from, const char* end, char byte) {
    // An empty view may have no data pointer at all, which memchr must never see.
    if (from >= end) return nullptr;
    return static_cast<const char*>(std::memchr(from, byte, std::size_t(end - from)));
}
}  // namespace

LineBreakFinder::LineBreakFinder(const char* begin, const char* end)
    : end_(end), nextCr_(Search(begin, end, '\r')), nextLf_(Search(begin, end, '\n')) {}

const char* LineBreakFinder::Find(const char*& cached, char byte, const char* from) const {
    // Null stays null here, so a byte that has run out is not searched for again.
    if (cached && cached < from) cached = Search(from, end_, byte);
    return cached;
}

const char* LineBreakFinder::Next(const char* from, LineBreak& kind) {
    const char* cr = Find(nextCr_, '\r', from);
    const char* lf = Find(nextLf_, '\n', from);
    if (cr && (!lf || cr < lf)) {
        // The bounds test comes first, so a CR as the last byte never reads past the end.
        kind = cr + 1 < end_ && cr[1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
        return cr;
    }
    if (lf) {
        kind = LineBreak::Lf;
        return lf;
    }
    kind = LineBreak::None;
    return end_;
}

std::string WithLineBreaks(std::string_view text, LineBreak style) {
    assert(style != LineBreak::None);
    const std::string_view bytes = LineBreakBytes(style);
    std::string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    LineBreakFinder finder(p, end);
    for (;;) {
        LineBreak kind;
        const char* at = finder.Next(p, kind);
        out.append(p, std::size_t(at - p));
        if (kind == LineBreak::None) break;
        out.append(bytes);
        // Advances by the size of the break found, not the one written, so the LF of a CR LF is
        // not counted again: "a\r\nb" in LF style gives "a\nb".
        p = at + LineBreakBytes(kind).size();
    }
    return out;
}
