#include "editor/search/text_search.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace {

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Bytes folded and scanned at a time without match case: the folded block stays in the
// first level of the cache while it is scanned.
constexpr std::size_t kFoldBlock = 64 * 1024;

// `count` bytes of `from` into `to` with a to z as A to Z; 16 bytes at a time.
void FoldUpper(const char* from, std::size_t count, char* to) {
    std::size_t i = 0;
    // Bytes above 127 are negative as signed, below 'a' either way.
    const __m128i afterZ = _mm_set1_epi8('z' + 1);
    const __m128i beforeA = _mm_set1_epi8('a' - 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i lower =
            _mm_and_si128(_mm_cmpgt_epi8(bytes, beforeA), _mm_cmplt_epi8(bytes, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_xor_si128(bytes, _mm_and_si128(lower, caseBit)));
    }
    for (; i < count; ++i) to[i] = static_cast<char>(Upper(static_cast<unsigned char>(from[i])));
}

}  // namespace

TextMatcher::TextMatcher(std::string_view text, std::uint32_t flags)
    : what(text),
      matchCase(flags & SF_MATCHCASE),
      wholeWord(flags & SF_WHOLEWORD),
      withinLines(text.find_first_of("\r\n") == std::string_view::npos) {
    if (!matchCase)
        for (char& c : what) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
}

std::size_t TextMatcher::FindAny(std::string_view line, std::size_t from) const {
    const std::size_t n = what.size();
    if (n == 0 || from > line.size() || line.size() - from < n) return npos;
    if (matchCase) {
        const void* at = memmem(line.data() + from, line.size() - from, what.data(), n);
        return at ? std::size_t(static_cast<const char*>(at) - line.data()) : npos;
    }
    // Blocks folded one after another, each overlapping the one before by all but one byte
    // of the text, so that a match across their seam is whole in the later one.
    const std::size_t block = std::max(kFoldBlock, 2 * n);
    if (folded.size() < block) folded.resize(block);
    for (std::size_t pos = from;;) {
        const std::size_t count = std::min(block, line.size() - pos);
        FoldUpper(line.data() + pos, count, folded.data());
        if (const void* at = memmem(folded.data(), count, what.data(), n))
            return pos + std::size_t(static_cast<const char*>(at) - folded.data());
        if (pos + count == line.size()) return npos;
        pos += count - (n - 1);
    }
}

bool TextMatcher::Acceptable(std::string_view line, std::size_t at) const {
    if (!wholeWord) return true;
    const bool wordBefore = at > 0 && IsWordByte(static_cast<unsigned char>(line[at - 1]));
    const std::size_t after = at + what.size();
    const bool wordAfter =
        after < line.size() && IsWordByte(static_cast<unsigned char>(line[after]));
    return !wordBefore && !wordAfter;
}

std::size_t TextMatcher::FindFirst(std::string_view line, std::size_t from) const {
    for (std::size_t p = FindAny(line, from); p != npos; p = FindAny(line, p + 1))
        if (Acceptable(line, p)) return p;
    return npos;
}

std::size_t TextMatcher::FindLastBefore(std::string_view line, std::size_t limit) const {
    std::size_t last = npos;
    for (std::size_t p = FindFirst(line, 0); p != npos && p < limit; p = FindFirst(line, p + 1))
        last = p;
    return last;
}

int FindInText(std::string_view text, std::string_view what, bool wholeWord) {
    const TextMatcher matcher(what, SF_MATCHCASE | (wholeWord ? SF_WHOLEWORD : 0u));
    const std::size_t p = matcher.FindFirst(text, 0);
    return p == TextMatcher::npos ? -1 : int(p);
}

namespace {

bool Before(CPoint a, CPoint b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

// The range's end, clamped into the text.
CPoint ClampedEnd(const SearchLines& lines, CPoint end) {
    const int last = lines.LineCount() - 1;
    if (end.y > last) return CPoint(int(lines.Line(last).size()), last);
    return CPoint(std::clamp(end.x, 0, int(lines.Line(end.y).size())), end.y);
}

// One downward pass from `pos` to the range's end, looking no further than line
// `lastLine`. Past the first line, rows of lines that lie together in memory are scanned
// as one, each candidate checked to lie within its line.
bool FindDown(const SearchLines& lines, const TextMatcher& matcher, CPoint pos, CPoint end,
              int lastLine, bool wholly, CPoint& found) {
    const int stop = std::min(end.y, lastLine);
    for (int y = pos.y; y <= stop;) {
        std::size_t p;
        int at = y;
        if (y == pos.y || !matcher.WithinLines()) {
            p = matcher.FindFirst(lines.Line(y), y == pos.y ? std::size_t(std::max(pos.x, 0)) : 0);
            ++y;
        } else {
            std::string_view row;
            const int count = std::max(lines.LinesInRow(y, stop, row), 1);
            // The line of each candidate, found walking on from the last one's.
            std::string_view line = lines.Line(at);
            std::size_t lineStart = 0;
            p = TextMatcher::npos;
            for (std::size_t c = matcher.FindAny(row, 0); c != TextMatcher::npos;
                 c = matcher.FindAny(row, c + 1)) {
                while (at + 1 < y + count) {
                    const std::string_view following = lines.Line(at + 1);
                    const std::size_t next = std::size_t(following.data() - row.data());
                    if (next > c) break;
                    ++at;
                    line = following;
                    lineStart = next;
                }
                const std::size_t x = c - lineStart;
                if (x + matcher.Length() <= line.size() && matcher.Acceptable(line, x)) {
                    p = x;
                    break;
                }
            }
            y += count;
        }
        if (p == TextMatcher::npos) continue;
        if (at == end.y) {
            const std::size_t last = wholly ? p + matcher.Length() : p + 1;
            if (last > std::size_t(end.x)) return false;
        }
        found = CPoint(int(p), at);
        return true;
    }
    return false;
}

// One upward pass: matches starting before `pos`, down to the range's beginning and no
// further than line `lastLine`.
bool FindUp(const SearchLines& lines, const TextMatcher& matcher, CPoint pos, CPoint begin,
            CPoint end, int lastLine, bool wholly, CPoint& found) {
    for (int y = pos.y; y >= std::max(begin.y, lastLine); --y) {
        const std::string_view line = lines.Line(y);
        std::size_t limit = y == pos.y ? std::size_t(std::max(pos.x, 0)) : line.size() + 1;
        if (y == end.y) {
            const std::size_t endLimit = wholly ? (std::size_t(end.x) + 1 >= matcher.Length()
                                                       ? std::size_t(end.x) + 1 - matcher.Length()
                                                       : 0)
                                                : std::size_t(end.x);
            limit = std::min(limit, endLimit);
        }
        const std::size_t p = matcher.FindLastBefore(line, limit);
        if (p == TextMatcher::npos) continue;
        if (y == begin.y && p < std::size_t(begin.x)) return false;
        found = CPoint(int(p), y);
        return true;
    }
    return false;
}

}  // namespace

bool LocateTextInRange(const SearchLines& lines, std::string_view what, CPoint start,
                       CPoint rangeBegin, CPoint rangeEnd, std::uint32_t flags, bool wrap,
                       CPoint& found) {
    if (what.empty() || lines.LineCount() == 0 || rangeBegin.y < 0) return false;
    rangeEnd = ClampedEnd(lines, rangeEnd);
    if (!Before(rangeBegin, rangeEnd)) return false;
    CPoint pos = Before(start, rangeBegin) ? rangeBegin : start;
    if (Before(rangeEnd, pos)) pos = rangeEnd;
    const TextMatcher matcher(what, flags);
    const bool wholly = flags & SF_WHOLLYINRANGE;
    // The wrapped pass looks only where the first did not: a match it could find past
    // the line of the start would have been the first pass's.
    if (flags & SF_UPWARD) {
        if (FindUp(lines, matcher, pos, rangeBegin, rangeEnd, rangeBegin.y, wholly, found))
            return true;
        return wrap && Before(pos, rangeEnd) &&
               FindUp(lines, matcher, rangeEnd, rangeBegin, rangeEnd, pos.y, wholly, found);
    }
    if (FindDown(lines, matcher, pos, rangeEnd, rangeEnd.y, wholly, found)) return true;
    return wrap && Before(rangeBegin, pos) &&
           FindDown(lines, matcher, rangeBegin, rangeEnd, pos.y, wholly, found);
}

bool LocateText(const SearchLines& lines, std::string_view what, CPoint start, std::uint32_t flags,
                bool wrap, CPoint& found) {
    const int last = lines.LineCount() - 1;
    if (last < 0) return false;
    return LocateTextInRange(lines, what, start, CPoint(0, 0),
                             CPoint(int(lines.Line(last).size()), last), flags, wrap, found);
}

std::vector<CPoint> FindAllInRange(const SearchLines& lines, const TextMatcher& matcher,
                                   CPoint begin, CPoint end) {
    std::vector<CPoint> at;
    const std::size_t length = matcher.Length();
    for (int y = std::max(begin.y, 0); y <= end.y && y < lines.LineCount(); ++y) {
        // The whole line is searched, so a whole-word test sees the real neighbours.
        const std::string_view line = lines.Line(y);
        const std::size_t limit = y == end.y ? std::size_t(std::max(end.x, 0)) : line.size();
        std::size_t x = y == begin.y ? std::size_t(std::max(begin.x, 0)) : 0;
        while ((x = matcher.FindFirst(line, x)) != TextMatcher::npos && x + length <= limit) {
            at.emplace_back(int(x), y);
            x += length;
        }
    }
    return at;
}
