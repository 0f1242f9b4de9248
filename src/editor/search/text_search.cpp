#include "editor/search/text_search.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// How common each byte is in ordinary HTML, most common first; bytes not listed are the
// rarest. The scan looks for the rarest byte of the searched text, so that it stops at
// as few false candidates as possible.
constexpr std::string_view kCommonBytes =
    " etaoinsrhldcu<>=\"/pmfgywbv.-:,k_x;\tjqz0123456789#&'()!?*+[]{}|@$%^~`";

std::array<int, 256> CommonnessTable() {
    std::array<int, 256> rank{};
    for (std::size_t i = 0; i < kCommonBytes.size(); ++i)
        rank[static_cast<unsigned char>(kCommonBytes[i])] = int(kCommonBytes.size() - i);
    return rank;
}

// The first of two bytes in [begin, end), or end; 16 bytes at a time.
const char* FindEitherByte(const char* begin, const char* end, unsigned char a, unsigned char b) {
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const char* p = begin;
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == a || c == b) return p;
    }
    return end;
}

}  // namespace

TextMatcher::TextMatcher(std::string_view text, std::uint32_t flags)
    : what(text), matchCase(flags & SF_MATCHCASE), wholeWord(flags & SF_WHOLEWORD) {
    if (!matchCase)
        for (char& c : what) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
    static const std::array<int, 256> commonness = CommonnessTable();
    for (std::size_t i = 0; i < what.size(); ++i) {
        const auto c = Lower(static_cast<unsigned char>(what[i]));
        if (commonness[c] < commonness[Lower(static_cast<unsigned char>(what[anchor]))]) anchor = i;
    }
    if (!what.empty()) {
        const auto c = static_cast<unsigned char>(what[anchor]);
        anchorLow = matchCase ? c : Lower(c);
        anchorHigh = c;
    }
}

bool TextMatcher::MatchesAt(const char* at) const {
    if (matchCase) return std::memcmp(at, what.data(), what.size()) == 0;
    for (std::size_t i = 0; i < what.size(); ++i)
        if (Upper(static_cast<unsigned char>(at[i])) != static_cast<unsigned char>(what[i]))
            return false;
    return true;
}

std::size_t TextMatcher::FindAny(std::string_view line, std::size_t from) const {
    const std::size_t n = what.size();
    if (n == 0 || from > line.size() || line.size() - from < n) return npos;
    // Candidates are where the anchor byte can stand for a match starting in
    // [from, size - n].
    const char* begin = line.data() + from + anchor;
    const char* end = line.data() + (line.size() - n) + anchor + 1;
    for (const char* p = begin; p < end; ++p) {
        if (anchorLow == anchorHigh) {
            p = static_cast<const char*>(std::memchr(p, anchorLow, std::size_t(end - p)));
            if (!p) return npos;
        } else {
            p = FindEitherByte(p, end, anchorLow, anchorHigh);
            if (p == end) return npos;
        }
        if (MatchesAt(p - anchor)) return std::size_t(p - anchor - line.data());
    }
    return npos;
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

// One downward pass from `pos` to the range's end.
bool FindDown(const SearchLines& lines, const TextMatcher& matcher, CPoint pos, CPoint end,
              bool wholly, CPoint& found) {
    for (int y = pos.y; y <= end.y; ++y) {
        const std::string_view line = lines.Line(y);
        const std::size_t x = y == pos.y ? std::size_t(std::max(pos.x, 0)) : 0;
        const std::size_t p = matcher.FindFirst(line, x);
        if (p == TextMatcher::npos) continue;
        if (y == end.y) {
            const std::size_t last = wholly ? p + matcher.Length() : p + 1;
            if (last > std::size_t(end.x)) return false;
        }
        found = CPoint(int(p), y);
        return true;
    }
    return false;
}

// One upward pass: matches starting before `pos`, down to the range's beginning.
bool FindUp(const SearchLines& lines, const TextMatcher& matcher, CPoint pos, CPoint begin,
            CPoint end, bool wholly, CPoint& found) {
    for (int y = pos.y; y >= begin.y; --y) {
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
    if (flags & SF_UPWARD) {
        if (FindUp(lines, matcher, pos, rangeBegin, rangeEnd, wholly, found)) return true;
        return wrap && FindUp(lines, matcher, rangeEnd, rangeBegin, rangeEnd, wholly, found);
    }
    if (FindDown(lines, matcher, pos, rangeEnd, wholly, found)) return true;
    return wrap && FindDown(lines, matcher, rangeBegin, rangeEnd, wholly, found);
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
