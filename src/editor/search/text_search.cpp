#include "editor/search/text_search.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// How common each byte is in ordinary HTML, most common first; bytes not listed are the
// rarest. The scan filters on the two rarest bytes of the searched text, so that it stops
// at as few false candidates as possible.
constexpr std::string_view kCommonBytes =
    " etaoinsrhldcu<>=\"/pmfgywbv.-:,k_x;\tjqz0123456789#&'()!?*+[]{}|@$%^~`";

int Commonness(unsigned char c) {
    static const std::array<int, 256> rank = [] {
        std::array<int, 256> r{};
        for (std::size_t i = 0; i < kCommonBytes.size(); ++i)
            r[static_cast<unsigned char>(kCommonBytes[i])] = int(kCommonBytes.size() - i);
        return r;
    }();
    return rank[c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c];
}

// Whether byte `c` of a text searched without match case is a letter: its two cases differ
// only in 0x20, and no byte but the two of them gives the letter once 0x20 is set.
bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Whether the `n` bytes at `at` are `what`; with `Folded`, each byte is first given the bits
// of `fold` at its place (0x20 where `what` holds a letter without match case, none
// elsewhere). 16 at a time, inline, with no call: a call in the scan's loop would have the
// compiler keep the scan's registers in memory.
template <bool Folded>
bool SameBytes(const char* at, const char* what, const char* fold, std::size_t n) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        if constexpr (Folded)
            x = _mm_or_si128(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(fold + i)));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(what + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) return false;
    }
    for (; i < n; ++i)
        if (char(Folded ? at[i] | fold[i] : at[i]) != what[i]) return false;
    return true;
}

// The first place in [hay, hay + size) where `what` (two bytes or more, or one byte with
// `first` and `second` both 0) starts, or null: 16 places at a time are filtered on the
// bytes at `first` and `second` of `what`, and the few that pass are compared in full.
// With `Folded`, each byte is given the bits of `fold` at its place before it is compared,
// so that both cases of a letter pass and every other byte passes only as itself; the
// text is read where it lies, with no copy. Nothing to set up, so that it costs little
// however close together the calls are.
template <bool Folded>
const char* FindFiltered(const char* hay, std::size_t size, std::string_view what, const char* fold,
                         std::size_t first, std::size_t second) {
    const std::size_t n = what.size();
    if (size < n) return nullptr;
    const std::size_t places = size - n + 1;
    const __m128i a = _mm_set1_epi8(what[first]);
    const __m128i b = _mm_set1_epi8(what[second]);
    const __m128i foldA = _mm_set1_epi8(Folded ? fold[first] : 0);
    const __m128i foldB = _mm_set1_epi8(Folded ? fold[second] : 0);
    // The places among the 16 from `p` whose filtered bytes match, as bits.
    auto candidates = [&](std::size_t p) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + p + first));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + p + second));
        if constexpr (Folded) {
            x = _mm_or_si128(x, foldA);
            y = _mm_or_si128(y, foldB);
        }
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(y, b))));
    };
    auto check = [&](std::size_t p, std::uint32_t mask) -> const char* {
        for (; mask != 0; mask &= mask - 1) {
            const char* at = hay + p + unsigned(__builtin_ctz(mask));
            if (SameBytes<Folded>(at, what.data(), fold, n)) return at;
        }
        return nullptr;
    };
    // 64 places a step, tested at once: the scan keeps up with memory only with few
    // branches per byte.
    std::size_t p = 0;
    for (; p + 64 <= places; p += 64) {
        const std::uint32_t low = candidates(p) | candidates(p + 16) << 16;
        const std::uint32_t high = candidates(p + 32) | candidates(p + 48) << 16;
        if (__builtin_expect((low | high) == 0, 1)) continue;
        if (const char* at = check(p, low)) return at;
        if (const char* at = check(p + 32, high)) return at;
    }
    for (; p + 16 <= places; p += 16)
        if (const char* at = check(p, candidates(p))) return at;
    for (; p < places; ++p)
        if (SameBytes<Folded>(hay + p, what.data(), fold, n)) return hay + p;
    return nullptr;
}

}  // namespace

TextMatcher::TextMatcher(std::string_view text, std::uint32_t flags)
    : what(text),
      matchCase(flags & SF_MATCHCASE),
      wholeWord(flags & SF_WHOLEWORD),
      withinLines(text.find_first_of("\r\n") == std::string_view::npos) {
    if (!matchCase) {
        fold.assign(what.size(), '\0');
        for (std::size_t i = 0; i < what.size(); ++i)
            if (IsAsciiLetter(static_cast<unsigned char>(what[i]))) {
                what[i] = static_cast<char>(what[i] | 0x20);
                fold[i] = 0x20;
            }
    }
    // The two rarest bytes, at two places.
    auto rarer = [&](std::size_t i, std::size_t j) {
        return Commonness(static_cast<unsigned char>(what[i])) <
               Commonness(static_cast<unsigned char>(what[j]));
    };
    for (std::size_t i = 1; i < what.size(); ++i)
        if (rarer(i, first)) first = i;
    second = first == 0 ? 1 : 0;
    for (std::size_t i = 0; i < what.size(); ++i)
        if (i != first && rarer(i, second)) second = i;
    // One byte is filtered on twice.
    if (what.size() == 1) second = 0;
}

std::size_t TextMatcher::FindAny(std::string_view line, std::size_t from) const {
    const std::size_t n = what.size();
    if (n == 0 || from > line.size() || line.size() - from < n) return npos;
    const char* hay = line.data() + from;
    const std::size_t size = line.size() - from;
    const char* at;
    if (n == 1 && (matchCase || fold[0] == 0))
        at = static_cast<const char*>(std::memchr(hay, what[0], size));
    else if (matchCase)
        at = FindFiltered<false>(hay, size, what, nullptr, first, second);
    else
        at = FindFiltered<true>(hay, size, what, fold.data(), first, second);
    return at ? std::size_t(at - line.data()) : npos;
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

// The lines of a row, walked to the one holding an offset of the row; the offsets asked
// about only grow.
class RowWalk {
public:
    RowWalk(const SearchLines& lines, int first, int count, std::string_view row)
        : lines_(lines), end_(first + count), row_(row), at_(first), line_(lines.Line(first)) {}

    // Moves to the line holding row offset `offset` (or the break after it).
    void Seek(std::size_t offset) {
        while (at_ + 1 < end_) {
            const std::string_view following = lines_.Line(at_ + 1);
            const std::size_t next = std::size_t(following.data() - row_.data());
            if (next > offset) break;
            ++at_;
            line_ = following;
            start_ = next;
        }
    }
    int Index() const { return at_; }
    std::string_view Line() const { return line_; }
    std::size_t Start() const { return start_; }

private:
    const SearchLines& lines_;
    const int end_;
    const std::string_view row_;
    int at_;
    std::string_view line_;
    std::size_t start_ = 0;
};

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
            RowWalk walk(lines, y, count, row);
            p = TextMatcher::npos;
            for (std::size_t c = matcher.FindAny(row, 0); c != TextMatcher::npos;
                 c = matcher.FindAny(row, c + 1)) {
                walk.Seek(c);
                const std::size_t x = c - walk.Start();
                if (x + matcher.Length() <= walk.Line().size() &&
                    matcher.Acceptable(walk.Line(), x)) {
                    p = x;
                    at = walk.Index();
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
    const int last = std::min(end.y, lines.LineCount() - 1);
    for (int y = std::max(begin.y, 0); y <= last;) {
        if (y == begin.y || y == end.y || !matcher.WithinLines()) {
            // The whole line is searched, so a whole-word test sees the real neighbours.
            const std::string_view line = lines.Line(y);
            const std::size_t limit = y == end.y ? std::size_t(std::max(end.x, 0)) : line.size();
            std::size_t x = y == begin.y ? std::size_t(std::max(begin.x, 0)) : 0;
            while ((x = matcher.FindFirst(line, x)) != TextMatcher::npos && x + length <= limit) {
                at.emplace_back(int(x), y);
                x += length;
            }
            ++y;
            continue;
        }
        // The lines before the range's last, a row at a time: each candidate is checked
        // within its own line.
        std::string_view row;
        const int count = std::max(lines.LinesInRow(y, std::min(end.y - 1, last), row), 1);
        RowWalk walk(lines, y, count, row);
        for (std::size_t c = matcher.FindAny(row, 0); c != TextMatcher::npos;) {
            walk.Seek(c);
            const std::size_t x = c - walk.Start();
            if (x + length <= walk.Line().size() && matcher.Acceptable(walk.Line(), x)) {
                at.emplace_back(int(x), walk.Index());
                c = matcher.FindAny(row, c + length);
            } else {
                c = matcher.FindAny(row, c + 1);
            }
        }
        y += count;
    }
    return at;
}
