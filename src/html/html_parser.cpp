#include "html/html_parser.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "editor/view/text_block.h"
#include "options/color_index.h"
#include "options/syntax_settings.h"

namespace {

bool IsWordChar(char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

int SlotForState(std::uint32_t state) {
    if (state & HC_COMMENT) return CI_COMMENT;
    if (state & HC_STRING) return CI_STRING;
    if (state & HC_TAG) return CI_TAGPARAMETER;
    return CI_NORMALTEXT;
}

// Stores runs in order. A run that would start before the last stored one is dropped:
// that keeps the order the view relies on, and it is also what holds a line to at most
// two runs per character plus one, well inside the caller's room.
class RunWriter {
public:
    explicit RunWriter(TextBlock* blocks) : blocks_(blocks) {}

    void Append(int start, int slot) {
        if (count_ > 0 && blocks_[count_ - 1].startChar > start) return;
        blocks_[count_++] = TextBlock{start, slot};
    }
    int Count() const { return count_; }
    const TextBlock& Last() const { return blocks_[count_ - 1]; }

private:
    TextBlock* blocks_;
    int count_ = 0;
};

// Tag lookups for the spans of one line. After an unknown word inside a tag the span
// keeps growing up to the next bracket and is looked up at every word end, so a long
// tag would cost time quadratic in its length. A name is looked up upper-cased byte by
// byte, which keeps its length, so a span longer than every known name cannot match
// and need not be copied and searched.
class TagLookup {
public:
    TagLookup(const SyntaxSettings& settings, const char* text)
        : settings_(settings), text_(text) {}

    bool IsTag(int from, int to) {
        int length = to - from;
        if (length > kShortSpan && length > Longest()) return false;
        return settings_.IsTag(text_ + from, length);
    }

    // The length of the longest known name: no longer span can match.
    int Longest() {
        if (longest_ < 0) {
            longest_ = 0;
            for (const std::string& name : settings_.tagNames)
                longest_ = std::max(longest_, static_cast<int>(name.size()));
        }
        return longest_;
    }

private:
    // Ordinary words go straight to the settings; only longer spans pay for the bound.
    static constexpr int kShortSpan = 16;

    const SyntaxSettings& settings_;
    const char* text_;
    int longest_ = -1;
};

// The next position of one byte at or after a point, remembered while the scan moves
// forward so that each stretch of the line is searched once.
class NextByte {
public:
    explicit NextByte(char ch) : ch_(ch) {}

    // `length` when there is none.
    int From(const char* text, int from, int length) {
        if (at_ < from) {
            const void* hit =
                std::memchr(text + from, ch_, static_cast<std::size_t>(length - from));
            at_ = hit ? static_cast<int>(static_cast<const char*>(hit) - text) : length;
        }
        return at_;
    }

private:
    char ch_;
    int at_ = -1;
};

// The drawing pass's state without its runs, for the parts of a long line that cannot
// be seen. Only five bytes can change the state: '"', '<', '>', '{' and '}'; a scan finds
// them a block at a time and steps the state through a table, one step for each.
//
// The state is packed into three bits for the table.
constexpr int kInComment = 1;
constexpr int kInTag = 2;
constexpr int kInString = 4;

constexpr int PackState(std::uint32_t state) {
    return (state & HC_COMMENT ? kInComment : 0) | (state & HC_TAG ? kInTag : 0) |
           (state & HC_STRING ? kInString : 0);
}

constexpr int kMostPackedState = kInComment | kInTag | kInString;

constexpr std::uint32_t UnpackState(int packed) {
    return (packed & kInComment ? HC_COMMENT : 0u) | (packed & kInTag ? HC_TAG : 0u) |
           (packed & kInString ? HC_STRING : 0u);
}

enum StateEvent {
    kQuote,         // "
    kOpen,          // < or {
    kCommentOpen,   // the < of <!--
    kClose,         // > or }
    kCommentClose,  // the > of -->
    kEventCount
};

// What the drawing pass does with each event, in each of the eight packed states.
constexpr auto kNextState = [] {
    std::array<std::array<std::uint8_t, kEventCount>, 8> next{};
    for (int s = 0; s < 8; ++s) {
        bool inString = s & kInString;
        bool inComment = s & kInComment;
        bool open = !inString && !inComment;
        int q = inString ? s & ~kInString : inComment ? s : s | kInString;
        next[s][kQuote] = std::uint8_t(q);
        next[s][kOpen] = std::uint8_t(open ? s | kInTag : s);
        next[s][kCommentOpen] = std::uint8_t(open ? (s & ~kInTag) | kInComment : s);
        next[s][kClose] = std::uint8_t(open ? s & ~kInTag : s);
        next[s][kCommentClose] = std::uint8_t(inString    ? s
                                              : inComment ? s & ~kInComment
                                                          : s & ~kInTag);
    }
    return next;
}();

// The event at text[j] (one of the five bytes). An opening counts only when its last
// hyphen lies before `to`: the drawing pass acts on that hyphen, not on the '<'.
[[gnu::always_inline]] inline int EventAt(const char* text, int j, int to) {
    switch (text[j]) {
        case '"':
            return kQuote;
        case '{':
            return kOpen;
        case '}':
            return kClose;
        case '<':
            return j + 3 < to && text[j + 1] == '!' && text[j + 2] == '-' && text[j + 3] == '-'
                       ? kCommentOpen
                       : kOpen;
        default:  // '>'
            return j >= 2 && text[j - 1] == '-' && text[j - 2] == '-' ? kCommentClose : kClose;
    }
}

// kNextState over the cookie's own bits (HC_COMMENT, HC_TAG, HC_STRING), for the scan of
// lines with a <style> or <script>, which keeps its state so.
constexpr auto kNextCookie = [] {
    std::array<std::array<std::uint8_t, kEventCount>, 16> next{};
    for (std::uint32_t s = 0; s < 16; ++s)
        for (int e = 0; e < kEventCount; ++e)
            next[s][std::size_t(e)] =
                std::uint8_t(UnpackState(kNextState[std::size_t(PackState(s))][std::size_t(e)]));
    return next;
}();

bool IsEventByte(char c) { return c == '"' || c == '<' || c == '>' || c == '{' || c == '}'; }

// Bit k set when p[k] is one of the five bytes, for k < n <= 64.
std::uint64_t EventMask(const char* p, int n) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    if (n == 64) {
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i angle = _mm_set1_epi8('>');  // '<' | 2 == '>'
        const __m128i two = _mm_set1_epi8(2);
        const __m128i lbrace = _mm_set1_epi8('{');
        const __m128i rbrace = _mm_set1_epi8('}');
        for (int k = 0; k < 4; ++k) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            __m128i hit = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(_mm_or_si128(v, two), angle)),
                _mm_or_si128(_mm_cmpeq_epi8(v, lbrace), _mm_cmpeq_epi8(v, rbrace)));
            mask |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(hit))) << (16 * k);
        }
        return mask;
    }
#endif
    for (int k = 0; k < n; ++k)
        if (IsEventByte(p[k])) mask |= std::uint64_t(1) << k;
    return mask;
}

// Where a scan notes points for a memo: after an event that leaves the state outside
// every tag, once `nextAt` is reached.
struct PointRecorder {
    std::vector<HtmlLineMemo::Point>& found;
    int nextAt;
    int spacing;
};

// Steps the packed state over the events in text[from, to). With `lastOpen`, also
// notes where the state last went from no tag to a tag (left alone when it did not).
// A scan may start where an earlier one stopped, even between the '<' of an opening
// "<!--" and its last hyphen.
int ScanState(int state, const char* text, int from, int to, int* lastOpen,
              PointRecorder* recorder = nullptr) {
    if (from > 0 && !(state & (kInString | kInComment))) {
        for (int k = std::max(0, from - 3); k < from; ++k) {
            if (k + 3 < to && text[k] == '<' && text[k + 1] == '!' && text[k + 2] == '-' &&
                text[k + 3] == '-') {
                state = kNextState[std::size_t(state)][kCommentOpen];
                from = k + 4;
                break;
            }
        }
    }
    for (int base = from; base < to; base += 64) {
        std::uint64_t events = EventMask(text + base, std::min(64, to - base));
        while (events) {
            int j = base + __builtin_ctzll(events);
            events &= events - 1;
            int event = EventAt(text, j, to);
            int next = kNextState[std::size_t(state)][std::size_t(event)];
            if (lastOpen && !(state & kInTag) && (next & kInTag)) *lastOpen = j;
            state = next;
            if (recorder && !(state & kInTag)) {
                // The drawing pass enters a comment at the opening's last hyphen.
                int after = event == kCommentOpen ? j + 4 : j + 1;
                if (after >= recorder->nextAt) {
                    recorder->found.push_back({after, state});
                    recorder->nextAt = after + recorder->spacing;
                }
            }
        }
    }
    return state;
}

bool IsUnconfirmed(const HtmlLineMemo& memo, const HtmlLineMemo::Point& point) {
    return memo.unconfirmedFrom >= 0 && point.pos >= memo.unconfirmedFrom;
}

// The last point at or before `at` that is known to be right, or null.
const HtmlLineMemo::Point* LastSurePoint(const HtmlLineMemo& memo, int at) {
    const HtmlLineMemo::Point* best = nullptr;
    for (const HtmlLineMemo::Point& point : memo.points) {
        if (point.pos > at || IsUnconfirmed(memo, point)) break;
        best = &point;
    }
    return best;
}

// Notes the state where runs began for a window, outside every tag, unless a point is
// already close before it.
void NoteWindowPoint(HtmlLineMemo& memo, int pos, int state) {
    constexpr std::size_t kMostPoints = 4096;
    int near = memo.pointSpacing / 64;
    if (memo.unconfirmedFrom >= 0 && pos >= memo.unconfirmedFrom) return;
    if (memo.points.size() >= kMostPoints) return;
    auto after = std::find_if(memo.points.begin(), memo.points.end(),
                              [&](const HtmlLineMemo::Point& p) { return p.pos > pos; });
    if (after != memo.points.begin() && std::prev(after)->pos >= pos - near) return;
    memo.points.insert(after, HtmlLineMemo::Point{pos, state});
}

// A print of the known tag names: the runs drawn depend on them, and a user may change
// them between two calls.
std::uint64_t TagNamesPrint(const SyntaxSettings& settings) {
    std::uint64_t print = 1469598103934665603u;
    for (const std::string& name : settings.tagNames) {
        for (char c : name) print = (print ^ std::uint8_t(c)) * 1099511628211u;
        print = (print ^ 0x100u) * 1099511628211u;  // the end of a name
    }
    return print;
}

// Keeps `resume` among the few a memo holds, in the place of one near it or else of the
// one farthest from it.
void NoteResume(HtmlLineMemo& memo, const HtmlLineMemo::Resume& resume) {
    std::vector<HtmlLineMemo::Resume>& kept = memo.resumes;
    auto distance = [&](const HtmlLineMemo::Resume& r) { return std::abs(r.pos - resume.pos); };
    auto farthest = std::max_element(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        return distance(a) < distance(b);
    });
    constexpr int kNear = 64;
    auto near = std::find_if(kept.begin(), kept.end(), [&](const auto& r) {
        return r.cookie == resume.cookie && r.names == resume.names && distance(r) <= kNear;
    });
    if (near != kept.end())
        *near = resume;
    else if (kept.size() < HtmlLineMemo::kMostResumes)
        kept.push_back(resume);
    else
        *farthest = resume;
}

// A line that now starts in another state mostly falls back into step within a few
// tags: when the scan from the new start reaches the first point in the state noted
// there, every point and the end state still hold.
bool Rebase(HtmlLineMemo& memo, int cookie, const char* text) {
    // A record of the other kind of line holds points of another form.
    if (memo.cookie < 0 || memo.cookie > kMostPackedState || memo.points.empty()) return false;
    const HtmlLineMemo::Point& first = memo.points.front();
    if (IsUnconfirmed(memo, first)) return false;
    if (ScanState(cookie, text, 0, first.pos, nullptr) != first.state) return false;
    memo.cookie = cookie;
    return true;
}

// ScanState over text[from, to) that also keeps a memo: it notes new points, checks the
// unconfirmed ones it passes, and when `to` is the line's end, stores the end state or
// takes it from the memo as soon as a point shows the rest of the line is unchanged.
//
// `scan(state, from, to, recorder)` steps the state over text[from, to): the plain
// table's or the one of lines with a <style> or <script>.
template <class Scan>
int ScanWithMemoBy(int state, int from, int to, int length, HtmlLineMemo* memo, Scan&& scan) {
    if (!memo) return scan(state, from, to, nullptr);
    std::vector<HtmlLineMemo::Point>& points = memo->points;
    auto firstAt = [&](int pos) {
        return std::find_if(points.begin(), points.end(),
                            [&](const HtmlLineMemo::Point& p) { return p.pos >= pos; });
    };
    if (memo->unconfirmedFrom >= 0 && from > memo->unconfirmedFrom) {
        // Unconfirmed points before `from` are passed unchecked: the state there may have
        // changed, and a later point found right would vouch for them wrongly.
        points.erase(firstAt(memo->unconfirmedFrom), firstAt(from));
        if (firstAt(memo->unconfirmedFrom) == points.end()) {
            // None left that could confirm the end state.
            memo->unconfirmedFrom = -1;
            memo->endState = -1;
        }
    }
    // Nothing unconfirmed: the end state noted holds, wherever the scan would start.
    if (to == length && memo->unconfirmedFrom < 0 && memo->endState >= 0) return memo->endState;
    std::vector<HtmlLineMemo::Point> found;
    // A point at `from` itself is checked by the empty scan up to it.
    std::size_t k = std::size_t(firstAt(from) - points.begin());
    int previous = k > 0 ? points[k - 1].pos : 0;
    int at = from;
    bool early = false;
    for (;;) {
        bool atPoint = k < points.size() && points[k].pos <= to;
        int stop = atPoint ? points[k].pos : to;
        PointRecorder recorder{found, previous + memo->pointSpacing, memo->pointSpacing};
        std::size_t before = found.size();
        state = scan(state, at, stop, &recorder);
        at = stop;
        // Points noted between an edit and the first point not yet confirmed would pass
        // for unconfirmed ones, and confirm the others wrongly: they are left out.
        if (memo->unconfirmedFrom >= 0) {
            auto cut = std::find_if(found.begin() + std::ptrdiff_t(before), found.end(),
                                    [&](const auto& p) { return p.pos >= memo->unconfirmedFrom; });
            found.erase(cut, found.end());
        }
        if (!atPoint) break;
        HtmlLineMemo::Point& point = points[k];
        if (IsUnconfirmed(*memo, point)) {
            if (state == point.state) {
                // The text after an unconfirmed point is as it was: so is its state.
                memo->unconfirmedFrom = -1;
            } else {
                points.resize(k);
                memo->unconfirmedFrom = -1;
                memo->endState = -1;
                continue;
            }
        } else {
            point.state = state;
        }
        if (to == length && memo->unconfirmedFrom < 0 && memo->endState >= 0) {
            early = true;
            break;
        }
        previous = point.pos;
        ++k;
    }
    if (!found.empty()) {
        std::vector<HtmlLineMemo::Point> merged;
        merged.reserve(points.size() + found.size());
        std::merge(points.begin(), points.end(), found.begin(), found.end(),
                   std::back_inserter(merged),
                   [](const auto& a, const auto& b) { return a.pos < b.pos; });
        points = std::move(merged);
    }
    if (early) return memo->endState;
    if (to == length && memo->unconfirmedFrom < 0) memo->endState = state;
    return state;
}

int ScanWithMemo(int state, const char* text, int from, int to, int length, HtmlLineMemo* memo,
                 int* lastOpen) {
    return ScanWithMemoBy(state, from, to, length, memo,
                          [&](int s, int a, int b, PointRecorder* recorder) {
                              return ScanState(s, text, a, b, lastOpen, recorder);
                          });
}

// ---- The contents of <style> and <script> ----

char Lower(char c) { return char(c | 0x20); }

// Whether text[at, ...) spells `name` in any case, followed by no word character.
bool NameAt(const char* text, int at, int length, const char* name) {
    int k = 0;
    for (; name[k]; ++k)
        if (at + k >= length || Lower(text[at + k]) != name[k]) return false;
    return at + k == length || !IsWordChar(text[at + k]);
}

// Whether text[p] == '<' may start "<script" or "<style": the cheap test that lets a line
// without either keep the plain path.
bool MayOpenAt(const char* text, int p, int length) {
    if (p + 3 >= length || Lower(text[p + 1]) != 's') return false;
    char c = Lower(text[p + 2]);
    char d = Lower(text[p + 3]);
    return (c == 'c' && d == 'r') || (c == 't' && d == 'y');
}

#if defined(__SSE2__)
// Byte k set when text[at + k] may start "<script" or "<style", for k < 16 (the exact
// test is MayOpenAt); reads
// text[at, at + 19).
__m128i MayOpenVector(const char* text, int at) {
    auto load = [&](int k) {
        return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + k)),
                            _mm_set1_epi8(0x20));
    };
    auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // "<sc" or "<st" in any case ('<' | 0x20 is '<'): few lines hold either but for those.
    __m128i v0 = load(0), v1 = load(1), v2 = load(2);
    return _mm_and_si128(_mm_and_si128(is(v0, '<'), is(v1, 's')),
                         _mm_or_si128(is(v2, 'c'), is(v2, 't')));
}

bool MayOpenBlock(const char* text, int at, int length) {
    for (unsigned m = unsigned(_mm_movemask_epi8(MayOpenVector(text, at))); m; m &= m - 1)
        if (MayOpenAt(text, at + __builtin_ctz(m), length)) return true;
    return false;
}
#endif

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define TAGVANE_HTML_AVX2 1
// Bit k set when text[at + k] may start "<script" or "<style", for k < 32; reads
// text[at, at + 34).
[[gnu::target("avx2")]] inline unsigned MayOpenMask32(const char* text, int at) {
    const __m256i low = _mm256_set1_epi8(0x20);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
    __m256i v1 =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + 1)), low);
    __m256i v2 =
        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at + 2)), low);
    return unsigned(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('<')),
                                          _mm256_cmpeq_epi8(v1, _mm256_set1_epi8('s'))),
                         _mm256_or_si256(_mm256_cmpeq_epi8(v2, _mm256_set1_epi8('c')),
                                         _mm256_cmpeq_epi8(v2, _mm256_set1_epi8('t'))))));
}

bool MayOpenBlock32(const char* text, int at, int length, unsigned m) {
    for (; m; m &= m - 1)
        if (MayOpenAt(text, at + __builtin_ctz(m), length)) return true;
    return false;
}

// MayOpenInner for lines of at least 34 bytes, 32 at a time.
[[gnu::target("avx2")]] bool MayOpenInnerAvx2(const char* text, int length) {
    int i = 0;
    for (; i + 34 <= length; i += 32)
        if (unsigned m = MayOpenMask32(text, i); m && MayOpenBlock32(text, i, length, m))
            return true;
    if (i + 3 >= length) return false;
    // The last positions, in a block that overlaps the one before.
    unsigned m = MayOpenMask32(text, length - 34);
    return m && MayOpenBlock32(text, length - 34, length, m);
}

// Read before any use from another file's static objects, it is false, which is safe.
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return bool(__builtin_cpu_supports("avx2"));
}();
// Likewise: the cookie pass reads 64 bytes at a time where the processor can.
const bool kHasAvx512 = [] {
    __builtin_cpu_init();
    return bool(__builtin_cpu_supports("avx512bw")) && bool(__builtin_cpu_supports("avx512f"));
}();
#endif

// Whether the line may open a <style> or <script>: "<scr" or "<sty" in any case.
bool MayOpenInner(const char* text, int length) {
#if defined(TAGVANE_HTML_AVX2)
    if (length >= 34 && kHasAvx2) return MayOpenInnerAvx2(text, length);
#endif
#if defined(__SSE2__)
    if (length >= 19) {
        int i = 0;
        for (; i + 19 <= length; i += 16)
            if (MayOpenBlock(text, i, length)) return true;
        // The last positions, in a block that overlaps the one before.
        return i + 3 < length && MayOpenBlock(text, length - 19, length);
    }
#endif
    for (int i = 0; i + 3 < length; ++i) {
        const void* hit = std::memchr(text + i, '<', std::size_t(length - 3 - i));
        if (!hit) return false;
        i = int(static_cast<const char*>(hit) - text);
        if (MayOpenAt(text, i, length)) return true;
    }
    return false;
}

// A memo's record of states cleared for another start state; what it knows of the
// line's openings depends on the text only.
void ClearStates(HtmlLineMemo& memo) {
    const int opens = memo.opensInner, openingAt = memo.openingAt;
    const int lookFrom = memo.lookFrom, lookTo = memo.lookTo;
    memo.Clear();
    memo.opensInner = opens;
    memo.openingAt = openingAt;
    memo.lookFrom = lookFrom;
    memo.lookTo = lookTo;
}

// Where the line may first open a <style> or <script> ("<scr" or "<sty"), or -1: found
// a stretch at a time, so that one near the line's start is found without reading on.
int FirstOpening(const char* text, int length) {
    // The stretches overlap by the three bytes after an opening's '<'.
    constexpr int kStretch = 4096;
    constexpr int kPart = 256;
    for (int at = 0; at + 3 < length; at += kStretch) {
        if (!MayOpenInner(text + at, std::min(length - at, kStretch + 3))) continue;
        const int stretchEnd = std::min(length, at + kStretch);
        for (int part = at; part < stretchEnd; part += kPart) {
            const int n = std::min(length - part, kPart + 3);
            if (!MayOpenInner(text + part, n)) continue;
            for (int i = part; i + 3 < part + n; ++i)
                if (text[i] == '<' && MayOpenAt(text, i, length)) return i;
        }
    }
    return -1;
}

bool IsJsKeyword(const char* p, int n) {
    static constexpr const char* kWords[] = {
        "break",   "case",     "catch", "class",  "const",  "continue",   "debugger",
        "default", "delete",   "do",    "else",   "export", "extends",    "finally",
        "for",     "function", "if",    "import", "in",     "instanceof", "let",
        "new",     "return",   "super", "switch", "this",   "throw",      "try",
        "typeof",  "var",      "void",  "while",  "with",   "yield",      "async",
        "await",   "of",       "null",  "true",   "false",  "undefined"};
    if (n < 2 || n > 10) return false;
    for (const char* word : kWords)
        if (std::strlen(word) == std::size_t(n) && std::memcmp(word, p, std::size_t(n)) == 0)
            return true;
    return false;
}

bool IsJsWordChar(char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

bool IsCssWordChar(char ch) { return IsJsWordChar(ch) || ch == '-'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Working bits of the passes over a line with a <style> or <script>, above those of the
// cookie; none is ever returned.
constexpr std::uint32_t kLineCommentBit = 0x1000;  // in a // comment of a script
// text[pos] is the second byte of "/*", of "//" or of a backslash's pair: a state found
// between the two bytes.
constexpr std::uint32_t kSkipOneBit = 0x2000;
constexpr std::uint32_t kEscapedEndBit = 0x4000;  // the line ends in a quote's backslash
// In a comment that opened with text[pos - 2] (so a '/' at pos does not close it): "/*/".
constexpr std::uint32_t kFreshCommentBit = 0x8000;
// Marks a memo's start cookie as one of such a line, whose points hold these states.
constexpr int kMixedMemo = 0x10000;

constexpr std::uint32_t kQuoteBits = HC_INNER_SQUOTE | HC_INNER_DQUOTE | HC_INNER_TEMPLATE;

// Within the contents proper, after the start tag.
bool InContents(std::uint32_t state) {
    return (state & (HC_IN_STYLE | HC_IN_SCRIPT)) && !(state & HC_START_TAG);
}

int SlotOfMixed(std::uint32_t state) {
    if (!InContents(state)) return SlotForState(state);
    if (state & (HC_INNER_COMMENT | kLineCommentBit)) return CI_COMMENT;
    if (state & kQuoteBits) return CI_STRING;
    return CI_NORMALTEXT;
}

// The cookie a line's end leaves: strings end there unless a backslash carries them on.
std::uint32_t FinishMixed(std::uint32_t state) {
    if (!(state & kEscapedEndBit)) state &= ~(HC_INNER_SQUOTE | HC_INNER_DQUOTE);
    return state & kHtmlStateMask;
}

// The end tag of the element whose contents text[j] is in.
bool EndTagAt(const char* text, int j, int length, std::uint32_t state) {
    return text[j] == '<' && j + 1 < length && text[j + 1] == '/' &&
           NameAt(text, j + 2, length, state & HC_IN_SCRIPT ? "script" : "style");
}

bool IsMixedEventByte(char c) {
    return c == '"' || c == '\'' || c == '`' || c == '/' || c == '\\' || c == '<' || c == '>' ||
           c == '{' || c == '}';
}

// Bit k set when p[k] may change the state of such a line, for k < n <= 64: in `all`
// any of the nine bytes, in `html` only those that matter outside the contents (the
// five of EventMask).
struct MixedEvents {
    std::uint64_t all = 0;
    std::uint64_t html = 0;
};

MixedEvents MixedEventMask(const char* p, int n) {
    MixedEvents mask;
#if defined(__SSE2__)
    if (n == 64) {
        auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        for (int k = 0; k < 4; ++k) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            // '<' | 2 == '>': one test for both.
            __m128i html =
                _mm_or_si128(_mm_or_si128(is(_mm_or_si128(v, _mm_set1_epi8(2)), '>'), is(v, '{')),
                             _mm_or_si128(is(v, '}'), is(v, '"')));
            __m128i inner = _mm_or_si128(_mm_or_si128(is(v, '\''), is(v, '`')),
                                         _mm_or_si128(is(v, '/'), is(v, '\\')));
            const int shift = 16 * k;
            mask.html |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(html))) << shift;
            mask.all |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_or_si128(html, inner))))
                        << shift;
        }
        return mask;
    }
#endif
    for (int k = 0; k < n; ++k) {
        if (IsMixedEventByte(p[k])) mask.all |= std::uint64_t(1) << k;
        if (IsEventByte(p[k])) mask.html |= std::uint64_t(1) << k;
    }
    return mask;
}

// What a scan over such a line found besides its state.
struct MixedScanOut {
    int lastOpen = -1;            // where the state last went from no tag to a tag
    std::uint32_t openState = 0;  // ... and the state before it
    bool touched = false;         // a <style> or <script> opened
};

// The drawing pass's state over text[from, to) of a line that is in or may open a <style>
// or <script>, stepped at the bytes that can change it only. States hold the working bits
// above. Points go to `recorder` as ScanState's do.
std::uint32_t ScanMixed(std::uint32_t state, const char* text, int from, int to, int length,
                        MixedScanOut* out, PointRecorder* recorder) {
    if (from >= to) return state;
    // "*/" ends a comment only with its '*' at or after this.
    int commentBody = state & kFreshCommentBit ? from : std::max(0, from - 1);
    // An escape bit holds at the line's end only; a scan that moves on drops it.
    state &= ~(kEscapedEndBit | kFreshCommentBit);
    auto fresh = [&](std::uint32_t s, int at) {
        return (s & HC_INNER_COMMENT) && at == commentBody ? s | kFreshCommentBit : s;
    };
    if (state & kSkipOneBit) {
        state &= ~kSkipOneBit;
        commentBody = ++from;
        if (from >= to) return fresh(state, from);
    }
    if (from > 0 && !(state & (HC_STRING | HC_COMMENT)) && !InContents(state)) {
        // An opening "<!--" the scan before stopped within.
        for (int k = std::max(0, from - 3); k < from; ++k) {
            if (k + 3 < to && text[k] == '<' && text[k + 1] == '!' && text[k + 2] == '-' &&
                text[k + 3] == '-') {
                state = (state & ~HC_TAG) | HC_COMMENT;
                from = k + 4;
                break;
            }
        }
    }
    int skipUntil = from;  // the second byte of a pair is no event
    int opening = -1;      // the next place at or after which an element may open, or `to`
    for (int base = from; base < to; base += 64) {
        const MixedEvents found = MixedEventMask(text + base, std::min(64, to - base));
        // Outside the contents only the HTML bytes are looked at; the choice is made again
        // where the scan goes in or out.
        bool contents = InContents(state);
        std::uint64_t events = contents ? found.all : found.html;
        while (events) {
            const int j = base + __builtin_ctzll(events);
            events &= events - 1;
            if (j < skipUntil) continue;
            const char c = text[j];
            const std::uint32_t before = state;
            int after = j + 1;
            if (!(state & kInnerStateMask) && opening < j) {
                const int found = FirstOpening(text + j, std::min(length, to + 3) - j);
                opening = found < 0 ? to : j + found;
            }
            if (!(state & kInnerStateMask) && opening > j) {
                // Plain HTML up to where an element may open: ScanState's scan, its points
                // and its opening of a tag (from no state: outside strings and comments) as
                // this pass keeps them.
                const std::size_t noted = recorder ? recorder->found.size() : 0;
                int opened = -1;
                const int packed = ScanState(PackState(state), text, j, opening,
                                             out ? &opened : nullptr, recorder);
                if (recorder)
                    for (std::size_t k = noted; k < recorder->found.size(); ++k)
                        recorder->found[k].state = int(UnpackState(recorder->found[k].state));
                if (opened >= 0) {
                    out->lastOpen = opened;
                    out->openState = 0;
                }
                state = UnpackState(packed);
                if (opening >= to) return state;
                // The loop goes on at the opening's '<'.
                skipUntil = opening;
                base = opening - 64;
                break;
            }
            if (!(state & kInnerStateMask) && (c != '<' || !MayOpenAt(text, j, length))) {
                // Plain HTML, and nothing that may open an element: ScanState's step.
                const int event = EventAt(text, j, to);
                state = kNextCookie[state & 0xF][std::size_t(event)];
                if (out && !(before & HC_TAG) && (state & HC_TAG)) {
                    out->lastOpen = j;
                    out->openState = before;
                }
                if (event == kCommentOpen) skipUntil = after = j + 4;
                if (recorder && !(state & HC_TAG) && after >= recorder->nextAt) {
                    recorder->found.push_back({after, int(state)});
                    recorder->nextAt = after + recorder->spacing;
                }
                continue;
            }
            bool html = !InContents(state);
            if (!html && EndTagAt(text, j, length, state)) {
                // HTML ends the contents here, inside a string or comment or not.
                state &= ~(kInnerStateMask | kLineCommentBit);
                html = true;
            }
            if (!html) {
                const bool script = state & HC_IN_SCRIPT;
                const char next = j + 1 < length ? text[j + 1] : '\0';
                if (state & kLineCommentBit) {
                } else if (state & HC_INNER_COMMENT) {
                    if (c == '/' && j - 1 >= commentBody && text[j - 1] == '*')
                        state &= ~HC_INNER_COMMENT;
                } else if (state & kQuoteBits) {
                    const char close = state & HC_INNER_SQUOTE   ? '\''
                                       : state & HC_INNER_DQUOTE ? '"'
                                                                 : '`';
                    if (c == '\\') {
                        if (j + 1 >= length)
                            state |= kEscapedEndBit;
                        else if (next != '<')
                            after = j + 2;
                    } else if (c == close) {
                        state &= ~kQuoteBits;
                    }
                } else if (c == '/' && next == '*') {
                    state |= HC_INNER_COMMENT;
                    commentBody = after = j + 2;
                } else if (script && c == '/' && next == '/') {
                    state |= kLineCommentBit;
                    after = j + 2;
                } else if (c == '\'' || c == '"' || (script && c == '`')) {
                    state |= c == '\''  ? HC_INNER_SQUOTE
                             : c == '"' ? HC_INNER_DQUOTE
                                        : HC_INNER_TEMPLATE;
                } else if (!script && c == '{') {
                    state |= HC_CSS_BLOCK;
                } else if (!script && c == '}') {
                    state &= ~HC_CSS_BLOCK;
                }
            } else if (state & HC_STRING) {
                if (c == '"') state &= ~HC_STRING;
            } else if (state & HC_COMMENT) {
                if (c == '>' && j >= 2 && text[j - 1] == '-' && text[j - 2] == '-')
                    state &= ~HC_COMMENT;
            } else if (c == '"') {
                state |= HC_STRING;
            } else if (c == '<' && j + 3 < to && text[j + 1] == '!' && text[j + 2] == '-' &&
                       text[j + 3] == '-') {
                // The drawing pass enters the comment at the last hyphen.
                state = (state & ~HC_TAG) | HC_COMMENT;
                after = j + 4;
            } else if (c == '<' || c == '{') {
                if (out && !(state & HC_TAG)) {
                    out->lastOpen = j;
                    out->openState = before;
                }
                state |= HC_TAG;
                if (c == '<' && !(state & (HC_IN_STYLE | HC_IN_SCRIPT))) {
                    if (NameAt(text, j + 1, length, "script"))
                        state |= HC_IN_SCRIPT | HC_START_TAG;
                    else if (NameAt(text, j + 1, length, "style"))
                        state |= HC_IN_STYLE | HC_START_TAG;
                    if (out && (state & HC_START_TAG)) out->touched = true;
                }
            } else if ((c == '>' || c == '}') && (state & HC_TAG)) {
                state &= ~(HC_TAG | HC_START_TAG);  // the contents begin after a start tag
            }
            skipUntil = after;
            if (after > to) {
                state |= kSkipOneBit;  // the pair's second byte is text[to]
                return state;
            }
            if (recorder && !(state & HC_TAG) && after >= recorder->nextAt) {
                recorder->found.push_back({after, int(fresh(state, after))});
                recorder->nextAt = after + recorder->spacing;
            }
            if (InContents(state) != contents) {
                // The bytes after text[j] (a shift by 64 leaves none).
                contents = !contents;
                const int above = j - base + 1;
                events = above >= 64 ? 0
                                     : (contents ? found.all : found.html) &
                                           ~((std::uint64_t(1) << above) - 1);
            }
        }
    }
    return fresh(state, to);
}

// Runs for such a line. Those that start at or before `floor` give way to the next one
// that does, so a window far along the line takes room for what it shows only. As with
// RunWriter, a run that would start before the last stored one is dropped.
class FloorRuns {
public:
    FloorRuns(TextBlock* blocks, int floor) : blocks_(blocks), floor_(floor) {}
    void Append(int start, int slot) {
        if (count_ > 0) {
            TextBlock& last = blocks_[count_ - 1];
            if (last.startChar > start) return;
            if (floor_ > 0 && start <= floor_ && last.startChar <= floor_) {
                last = TextBlock{start, slot};
                return;
            }
        }
        blocks_[count_++] = TextBlock{start, slot};
    }
    int Count() const { return count_; }
    const TextBlock& Last() const { return blocks_[count_ - 1]; }

private:
    TextBlock* blocks_;
    int floor_;
    int count_ = 0;
};

// One step inside the contents of a <style> or <script>, at text[i], which is not the
// start of its end tag. Returns the last index it took. The state changes as in ScanMixed.
struct InnerScanner {
    const char* text;
    int length;
    FloorRuns& runs;
    std::uint32_t& state;
    bool lineComment = false;
    int commentBody = 0;  // a "*/" ends the comment only with its '*' at or after this
    bool escapedEnd = false;

    int Step(int i) {
        char c = text[i];
        const bool script = state & HC_IN_SCRIPT;
        if (lineComment) return i;
        if (state & HC_INNER_COMMENT) {
            if (c == '/' && i - 1 >= commentBody && text[i - 1] == '*') {
                state &= ~HC_INNER_COMMENT;
                runs.Append(i + 1, CI_NORMALTEXT);
            }
            return i;
        }
        if (state & kQuoteBits) {
            if (c == '\\') {
                // An end tag after it is still one.
                if (i + 1 < length) return text[i + 1] == '<' ? i : i + 1;
                escapedEnd = true;
                return i;
            }
            char close = state & HC_INNER_SQUOTE ? '\'' : state & HC_INNER_DQUOTE ? '"' : '`';
            if (c == close) {
                state &= ~kQuoteBits;
                runs.Append(i + 1, CI_NORMALTEXT);
            }
            return i;
        }
        char next = i + 1 < length ? text[i + 1] : '\0';
        if (c == '/' && next == '*') {
            runs.Append(i, CI_COMMENT);
            state |= HC_INNER_COMMENT;
            commentBody = i + 2;
            return i + 1;
        }
        if (script && c == '/' && next == '/') {
            runs.Append(i, CI_COMMENT);
            lineComment = true;
            return i + 1;
        }
        if (c == '\'' || c == '"' || (script && c == '`')) {
            runs.Append(i, CI_STRING);
            state |= c == '\'' ? HC_INNER_SQUOTE : c == '"' ? HC_INNER_DQUOTE : HC_INNER_TEMPLATE;
            return i;
        }
        const bool afterWord =
            i > 0 && (script ? IsJsWordChar(text[i - 1]) : IsCssWordChar(text[i - 1]));
        if (!afterWord && (IsDigit(c) || (c == '.' && IsDigit(next)))) {
            int j = i + 1;
            if (script)
                while (j < length && (IsJsWordChar(text[j]) || text[j] == '.')) ++j;
            else
                while (j < length && (IsDigit(text[j]) || text[j] == '.')) ++j;
            runs.Append(i, CI_NUMBER);
            runs.Append(j, CI_NORMALTEXT);
            return j - 1;
        }
        if (script) {
            if (!afterWord && IsJsWordChar(c)) {
                int j = i + 1;
                while (j < length && IsJsWordChar(text[j])) ++j;
                if (IsJsKeyword(text + i, j - i)) {
                    runs.Append(i, CI_TAG);
                    runs.Append(j, CI_NORMALTEXT);
                }
                return j - 1;
            }
            return i;
        }
        if (c == '{') state |= HC_CSS_BLOCK;
        if (c == '}') state &= ~HC_CSS_BLOCK;
        if (c == '@' && i + 1 < length && IsCssWordChar(next)) {
            int j = i + 1;
            while (j < length && IsCssWordChar(text[j])) ++j;
            runs.Append(i, CI_PREPROCESSOR);
            runs.Append(j, CI_NORMALTEXT);
            return j - 1;
        }
        if (!afterWord && IsCssWordChar(c)) {
            int j = i + 1;
            while (j < length && IsCssWordChar(text[j])) ++j;
            if (state & HC_CSS_BLOCK) {
                int k = j;
                while (k < length && (text[k] == ' ' || text[k] == '\t')) ++k;
                if (k < length && text[k] == ':') {
                    runs.Append(i, CI_TAG);
                    runs.Append(j, CI_NORMALTEXT);
                }
            }
            return j - 1;
        }
        return i;
    }
};

// Where the drawing pass over the contents may begin for a window at `at`, in contents
// outside comments and strings: a word, number or at-rule that `at` cuts is coloured from
// its start. The bytes passed over change no state.
int ContentsWordStart(const char* text, int at, std::uint32_t state) {
    const bool script = state & HC_IN_SCRIPT;
    int k = at;
    while (k > 0 && (text[k - 1] == '.' ||
                     (script ? IsJsWordChar(text[k - 1]) : IsCssWordChar(text[k - 1]))))
        --k;
    if (!script && k > 0 && text[k - 1] == '@') --k;
    return k;
}

// No resume point to note.
constexpr int kNoNote = INT_MAX;

// The HTML rules of the drawing passes, from text[from] in `state`, with the run in effect
// there stored and `wordStart` where a word still open there began. With kMixed, the
// contents of a <style> or <script> go to `inner` and the tags that open them are told
// apart. `note(i)` is called once, at the first i at or past `noteAt`, which is no further
// than `stopAt`.
//
// Returns `length` at the line's end. Else it stops at the first point at or past `stopAt`
// where nothing later can reach back into the runs before it: not within three characters
// after a '<' (an opening comment's run starts at its '<'), and not while a word in a tag
// could still turn out to be a known name. Inlined in each pass: the loop runs per byte.
template <bool kMixed, class Runs, class Note>
[[gnu::always_inline]] inline int DrawHtmlRuns(const char* text, int length, Runs& runs,
                                               TagLookup& tags, std::uint32_t& state,
                                               int& wordStart, InnerScanner* inner, int from,
                                               int stopAt, int noteAt, Note&& note) {
    bool redefine = false;  // a new run opens before the current character
    bool backUp = false;    // ... or one character earlier
    for (int i = from;; ++i) {
        if (redefine) {
            runs.Append(backUp ? i - 1 : i, SlotForState(state));
            redefine = false;
            backUp = false;
        }
        if (i >= noteAt) {
            note(i);
            noteAt = kNoNote;
        }
        if (i == length) break;
        if (i >= stopAt && text[i - 1] != '<' && text[i - 2] != '<' && text[i - 3] != '<' &&
            (!(state & HC_TAG) || wordStart < 0 || i - wordStart > tags.Longest()))
            return i;
        char c = text[i];
        if constexpr (kMixed) {
            if (InContents(state)) {
                if (EndTagAt(text, i, length, state)) {
                    state &= ~kInnerStateMask;
                    inner->lineComment = false;
                    runs.Append(i, CI_NORMALTEXT);
                } else {
                    i = inner->Step(i);
                    continue;
                }
            }
        }

        // Inside a string or a comment nothing happens before the byte that ends it, so the
        // loop goes straight to the next one, though no further than where it must look
        // again: the point to note, or the point where runs may stop.
        const int skipTo = std::min({length, stopAt, noteAt});
        auto skipToNext = [&](char wanted) {
            if (c == wanted || i + 1 >= skipTo) return;
            const void* next = std::memchr(text + i + 1, wanted, std::size_t(skipTo - i - 1));
            i = next ? int(static_cast<const char*>(next) - text) - 1 : skipTo - 1;
        };
        if (state & HC_STRING) {
            // The closing quote keeps the string colour. There is no escape character.
            if (c == '"') {
                state &= ~HC_STRING;
                redefine = true;
            }
            skipToNext('"');
            continue;
        }
        if (state & HC_COMMENT) {
            // The hyphens may be those of the opening, so "<!-->" is a whole comment.
            if (i >= 2 && c == '>' && text[i - 1] == '-' && text[i - 2] == '-') {
                state &= ~HC_COMMENT;
                redefine = true;
            }
            skipToNext('>');
            continue;
        }
        if (c == '"') {
            runs.Append(i, CI_STRING);
            state |= HC_STRING;
            continue;
        }
        if (i >= 3 && c == '-' && text[i - 3] == '<' && text[i - 2] == '!' && text[i - 1] == '-') {
            runs.Append(i - 3, CI_COMMENT);
            state = (state & ~HC_TAG) | HC_COMMENT;
            continue;
        }
        if (IsWordChar(c)) {
            if (wordStart < 0) wordStart = i;
            continue;
        }
        // An unknown word stays open, so the next lookup covers it and what followed.
        if (wordStart >= 0 && (state & HC_TAG) && tags.IsTag(wordStart, i)) {
            runs.Append(wordStart, CI_TAG);
            redefine = true;
            backUp = true;
            wordStart = -1;
        }
        if (c == '<' || c == '{') {
            // No run here: the bracket keeps the colour of the text before it.
            state |= HC_TAG;
            wordStart = -1;
            if constexpr (kMixed) {
                if (c == '<' && !(state & (HC_IN_STYLE | HC_IN_SCRIPT))) {
                    if (NameAt(text, i + 1, length, "script"))
                        state |= HC_IN_SCRIPT | HC_START_TAG;
                    else if (NameAt(text, i + 1, length, "style"))
                        state |= HC_IN_STYLE | HC_START_TAG;
                }
            }
            continue;
        }
        if ((state & HC_TAG) && (c == '>' || c == '}')) {
            runs.Append(i, CI_NORMALTEXT);
            // The contents begin after a start tag.
            state &= kMixed ? ~(HC_TAG | HC_START_TAG) : ~HC_TAG;
            wordStart = -1;
        }
    }

    // A tag name may end the line, as in "<table" before its attributes.
    if (wordStart >= 0 && (state & HC_TAG) && tags.IsTag(wordStart, length))
        runs.Append(wordStart, CI_TAG);
    return length;
}

struct MixedStop {
    int at;               // where the pass stopped: the line's end, or a point past stopAt
    std::uint32_t state;  // the cookie at the end, or the working state before text[at]
};

// The drawing pass for a line that is in or may open a <style> or <script>: the HTML
// rules of ColorizeHtmlSpan, with the contents handed to InnerScanner. It begins at `from`
// in `state` (a state ScanMixed found there) and stops, as ColorizeHtmlSpan does, at the
// first point at or past `stopAt` where nothing later can change the runs before it. The
// runs before `floor` collapse into the one in effect there.
//
// With `resume`, it goes on from there (`from` and `state` being its own). With `note`, it
// notes where it reached `note->pos` as a place to resume from.
struct ResumeNote {
    HtmlLineMemo& memo;
    int pos;
    std::uint32_t cookie;
    std::uint64_t names;
};

MixedStop DrawMixed(std::uint32_t state, const char* text, int length, TextBlock* blocks,
                    int& count, const SyntaxSettings& settings, int from, int floor, int stopAt,
                    const HtmlLineMemo::Resume* resume, const ResumeNote* note) {
    FloorRuns runs(blocks, floor);
    const bool skipOne = state & kSkipOneBit;
    if (resume)
        runs.Append(resume->runStart, resume->slot);
    else
        runs.Append(from, SlotOfMixed(state));
    InnerScanner inner{text, length, runs, state};
    inner.lineComment = state & kLineCommentBit;
    inner.escapedEnd = state & kEscapedEndBit;  // a window at the line's very end
    inner.commentBody =
        skipOne || (state & kFreshCommentBit) ? from + (skipOne ? 1 : 0) : std::max(0, from - 1);
    state &= ~(kLineCommentBit | kSkipOneBit | kEscapedEndBit | kFreshCommentBit);
    TagLookup tags(settings, text);
    int wordStart = resume ? resume->wordStart : -1;
    auto working = [&](int i) {
        return state | (inner.lineComment ? kLineCommentBit : 0u) |
               ((state & HC_INNER_COMMENT) && inner.commentBody == i ? kFreshCommentBit : 0u);
    };
    auto noteHere = [&](int i) {
        NoteResume(note->memo, HtmlLineMemo::Resume{i, working(i), runs.Last().startChar,
                                                    runs.Last().colorIndex, wordStart, note->cookie,
                                                    note->names});
    };
    const int at =
        DrawHtmlRuns<true>(text, length, runs, tags, state, wordStart, &inner,
                           from + (skipOne ? 1 : 0), stopAt, note ? note->pos : kNoNote, noteHere);
    count = runs.Count();
    if (at < length) return {at, working(at)};
    return {length, FinishMixed(state | (inner.escapedEnd ? kEscapedEndBit : 0u))};
}

int ScanMixedWithMemo(std::uint32_t state, const char* text, int from, int to, int length,
                      HtmlLineMemo* memo, MixedScanOut* out) {
    return ScanWithMemoBy(
        int(state), from, to, length, memo, [&](int s, int a, int b, PointRecorder* recorder) {
            return int(ScanMixed(std::uint32_t(s), text, a, b, length, out, recorder));
        });
}

// ColorizeHtmlSpan for a line that is in or may open a <style> or <script>, on the same
// plan: the state at the window found from the nearest point, the runs drawn from there
// (or from the bracket of a tag the window is in), the rest of the line scanned for the
// cookie.
std::uint32_t ColorizeMixedSpan(std::uint32_t cookie, const char* text, int length,
                                TextBlock* blocks, int& count, const SyntaxSettings& settings,
                                int begin, int end, HtmlLineMemo* memo, bool wantCookie) {
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);
    if (memo && memo->cookie != (int(cookie) | kMixedMemo)) {
        ClearStates(*memo);
        memo->cookie = int(cookie) | kMixedMemo;
    }
    std::uint32_t state = cookie;
    int from = 0;
    // A window in a tag opened far back (where no point can lie) goes on from where the
    // call before reached its own, as in ColorizeHtmlSpan.
    const std::uint64_t names = memo ? TagNamesPrint(settings) : 0;
    const HtmlLineMemo::Resume* resume = nullptr;
    if (begin > 0 && memo) {
        for (const HtmlLineMemo::Resume& r : memo->resumes)
            if (r.pos <= begin && r.cookie == cookie && r.names == names &&
                (!resume || r.pos > resume->pos))
                resume = &r;
        const HtmlLineMemo::Point* sure = LastSurePoint(*memo, begin);
        if (resume && sure && sure->pos > resume->pos) resume = nullptr;
    }
    if (resume) {
        from = resume->pos;
        state = resume->state;
    } else if (begin > 0) {
        const HtmlLineMemo::Point* sure = memo ? LastSurePoint(*memo, begin) : nullptr;
        MixedScanOut out;
        std::uint32_t found =
            std::uint32_t(ScanMixedWithMemo(sure ? std::uint32_t(sure->state) : cookie, text,
                                            sure ? sure->pos : 0, begin, length, memo, &out));
        if (!(found & HC_TAG)) {
            from = begin;
            state = found;
            if (InContents(state) && !(state & (HC_INNER_COMMENT | kQuoteBits | kLineCommentBit)))
                from = ContentsWordStart(text, begin, state);
        } else if (out.lastOpen >= 0) {
            from = out.lastOpen;
            state = out.openState;
        }
        if (memo && from > 0 && !(state & kSkipOneBit)) NoteWindowPoint(*memo, from, int(state));
    }
    constexpr int kResumeAfter = 256;
    std::optional<ResumeNote> note;
    if (memo && begin - from >= kResumeAfter) note.emplace(ResumeNote{*memo, begin, cookie, names});
    // The resume is copied: noting another may replace it.
    std::optional<HtmlLineMemo::Resume> resumed;
    if (resume) resumed = *resume;
    MixedStop stop =
        DrawMixed(state, text, length, blocks, count, settings, from, begin, std::max(end, 3),
                  resumed ? &*resumed : nullptr, note ? &*note : nullptr);
    if (stop.at == length) return stop.state;
    if (!wantCookie) return 0;
    int at = stop.at;
    std::uint32_t rest = stop.state;
    if (memo) {
        if (const HtmlLineMemo::Point* sure = LastSurePoint(*memo, length);
            sure && sure->pos > at) {
            rest = std::uint32_t(sure->state);
            at = sure->pos;
        }
    }
    return FinishMixed(
        std::uint32_t(ScanMixedWithMemo(rest, text, at, length, length, memo, nullptr)));
}
}  // namespace

std::uint32_t ColorizeHtmlLine(std::uint32_t cookie, const char* text, int length,
                               TextBlock* blocks, int& count, const SyntaxSettings& settings,
                               bool styleAndScript) {
    return ColorizeHtmlSpan(cookie, text, length, blocks, count, settings, 0, length, nullptr, true,
                            styleAndScript);
}

std::uint32_t ColorizeHtmlSpan(std::uint32_t cookie, const char* text, int length,
                               TextBlock* blocks, int& count, const SyntaxSettings& settings,
                               int begin, int end, HtmlLineMemo* memo, bool wantCookie,
                               bool styleAndScript) {
    if (!blocks) return HtmlLineEndCookie(cookie, text, length, styleAndScript);
    if (!styleAndScript) cookie &= ~kInnerStateMask;
    count = 0;
    if (length <= 0) return cookie & kHtmlStateMask;
    if (styleAndScript) {
        // A line in or opening a <style> or <script> has a pass of its own. The memo
        // remembers whether a long line may open one (from one edit to the next).
        bool opens;
        if (memo) {
            if (memo->opensInner == 0 && memo->lookFrom >= 0) {
                // Only the text an edit brought may open one.
                const int from = std::min(memo->lookFrom, length);
                const int to = std::min(memo->lookTo, length);
                if (int at = FirstOpening(text + from, to - from); at >= 0) {
                    memo->opensInner = 1;
                    memo->openingAt = from + at;
                }
            }
            memo->lookFrom = -1;
            if (memo->opensInner < 0) {
                memo->openingAt = FirstOpening(text, length);
                memo->opensInner = memo->openingAt >= 0;
            }
            opens = memo->opensInner;
        } else {
            opens = !(cookie & kInnerStateMask) && MayOpenInner(text, length);
        }
        if ((cookie & kInnerStateMask) || opens)
            return ColorizeMixedSpan(cookie & kHtmlStateMask, text, length, blocks, count, settings,
                                     begin, end, memo, wantCookie);
    }
    begin = std::clamp(begin, 0, length);
    end = std::clamp(end, begin, length);

    // Runs are made from `from` on. Outside a tag nothing before a point changes the runs
    // after it but the state, so the runs start at `begin` when it lies outside a tag,
    // else at the bracket that opened the tag (from a state outside every tag, string and
    // comment), else at the line's start.
    if (memo && memo->cookie != PackState(cookie) && !Rebase(*memo, PackState(cookie), text)) {
        ClearStates(*memo);
        memo->cookie = PackState(cookie);
    }
    std::uint32_t state = cookie;
    std::uint32_t extra = cookie & ~kHtmlStateMask;
    int from = 0;
    const std::uint64_t names = memo ? TagNamesPrint(settings) : 0;
    const HtmlLineMemo::Point* sure = memo && begin > 0 ? LastSurePoint(*memo, begin) : nullptr;
    const HtmlLineMemo::Resume* resume = nullptr;
    if (begin > 0 && memo) {
        for (const HtmlLineMemo::Resume& r : memo->resumes)
            if (r.pos <= begin && r.cookie == cookie && r.names == names &&
                (!resume || r.pos > resume->pos))
                resume = &r;
        // A point nearer the window costs less from there.
        if (resume && sure && sure->pos > resume->pos) resume = nullptr;
    }
    if (resume) {
        from = resume->pos;
        state = resume->state;
    } else if (begin > 0) {
        int opened = -1;
        int packed = sure ? sure->state : PackState(cookie);
        const int at = sure ? sure->pos : 0;
        packed = ScanWithMemo(packed, text, at, begin, length, memo, &opened);
        if (!(packed & kInTag)) {
            from = begin;
            state = UnpackState(packed) | extra;
        } else if (opened >= 0) {
            from = opened;
            state = extra;
        }
        // A window moved by a column or two next time starts from here.
        if (memo && from > 0) NoteWindowPoint(*memo, from, PackState(state));
    }
    // Runs are made up to a point at or past `end` from which nothing reaches back.
    const int stopAt = std::max(end, 3);

    RunWriter runs(blocks);
    TagLookup tags(settings, text);
    int wordStart = -1;
    if (resume) {
        runs.Append(resume->runStart, resume->slot);
        wordStart = resume->wordStart;
    } else {
        runs.Append(from, SlotForState(state));
    }
    // A window reached from far before it is noted for the next one near it.
    constexpr int kResumeAfter = 256;
    const bool noteResume = memo && begin - from >= kResumeAfter;
    auto noteHere = [&](int i) {
        NoteResume(*memo, HtmlLineMemo::Resume{i, state, runs.Last().startChar,
                                               runs.Last().colorIndex, wordStart, cookie, names});
    };
    const int at = DrawHtmlRuns<false>(text, length, runs, tags, state, wordStart, nullptr, from,
                                       stopAt, noteResume ? begin : kNoNote, noteHere);
    count = runs.Count();
    if (at == length) return state & kHtmlStateMask;
    if (!wantCookie) return 0;
    int packed = PackState(state);
    int scanFrom = at;
    if (memo) {
        if (const HtmlLineMemo::Point* sure = LastSurePoint(*memo, length);
            sure && sure->pos > at) {
            packed = sure->state;
            scanFrom = sure->pos;
        }
    }
    packed = ScanWithMemo(packed, text, scanFrom, length, length, memo, nullptr);
    return (UnpackState(packed) | extra) & kHtmlStateMask;
}

void HtmlLineMemo::Clear() {
    opensInner = -1;
    lookFrom = -1;
    points.clear();
    resumes.clear();
    cookie = -1;
    unconfirmedFrom = -1;
    endState = -1;
}

bool HtmlLineMemo::StartsFrom(std::uint32_t start) const {
    return cookie == PackState(start) || cookie == (int(start & kHtmlStateMask) | kMixedMemo);
}

void HtmlLineMemo::Edited(int at, int removed, int inserted) {
    if (opensInner == 1) {
        // The opening known holds, moved with the text, unless the edit cut into it.
        constexpr int kOpening = 4;  // "<scr"
        if ((at < openingAt + kOpening && at + removed > openingAt) ||
            (openingAt < at && at < openingAt + kOpening))
            opensInner = -1;
        else if (at <= openingAt)
            openingAt += inserted - removed;
    } else if (opensInner == 0) {
        // Only an opening across the edit's ends or in what it put in can be new; after two
        // edits not yet looked at, the whole line is looked at again.
        if (lookFrom >= 0) {
            opensInner = -1;
            lookFrom = -1;
        } else {
            lookFrom = std::max(0, at - 3);
            lookTo = at + inserted + 3;
        }
    }
    // A point before the change stays right: the state before a character outside a tag
    // depends only on the text before it, and on the few after it that tell a "<script"
    // or "</style" from other tags.
    constexpr int kLookAhead = 8;
    // So does a place to resume drawing.
    std::erase_if(resumes, [&](const Resume& r) { return r.pos > at - kLookAhead; });
    auto firstAfter = [&](int pos) {
        std::size_t k = 0;
        while (k < points.size() && points[k].pos <= pos) ++k;
        return k;
    };
    if (unconfirmedFrom >= 0 || endState < 0) {
        // Two edits not yet settled are not worth telling apart: keep only the points
        // known to be right before both.
        int last = (unconfirmedFrom >= 0 ? std::min(at, unconfirmedFrom - 1) : at) - kLookAhead;
        points.resize(firstAfter(last));
        unconfirmedFrom = -1;
        endState = -1;
        return;
    }
    std::size_t kept = firstAfter(at - kLookAhead);
    // Points after the change move with the text; they may be right again, but the scan
    // looks back two characters and ahead three, so those near the change go.
    constexpr int kMargin = 4;
    std::size_t moved = firstAfter(at + removed + kMargin - 1);
    points.erase(points.begin() + std::ptrdiff_t(kept), points.begin() + std::ptrdiff_t(moved));
    for (std::size_t k = kept; k < points.size(); ++k) points[k].pos += inserted - removed;
    if (kept == points.size()) {
        endState = -1;
        return;
    }
    unconfirmedFrom = at + inserted + kMargin;
}

// Same states as the drawing pass with the tag rules left out: inside a string only the
// next double quote matters, inside a comment only a '>' after two hyphens, and
// elsewhere only a double quote or "<!--". The three characters before the opening's
// last hyphen cannot change the state, so finding the whole "<!--" at or after the
// current point is the same as stepping to its hyphen.
std::uint32_t HtmlLineEndCookie(std::uint32_t cookie, const char* text, int length,
                                bool styleAndScript) {
    if (length <= 0) return cookie & (styleAndScript ? kHtmlStateMask : kPlainHtmlStateMask);
    if (!styleAndScript) {
        cookie &= ~kInnerStateMask;
    } else if ((cookie & kInnerStateMask) || MayOpenInner(text, length)) {
        // A line that only looked as if it might open one keeps the cookie of the plain
        // pass, which does not track tags.
        MixedScanOut out;
        std::uint32_t mixed =
            ScanMixed(cookie & kHtmlStateMask, text, 0, length, length, &out, nullptr);
        if (out.touched || (cookie & kInnerStateMask)) return FinishMixed(mixed);
    }
    std::uint32_t state = cookie;
    if (length <= 0) return state & kHtmlStateMask;

    NextByte quote('"');
    NextByte greater('>');
    NextByte bang('!');
    int opening = -1;  // the '<' of the next "<!--" at or after `i`, or `length`
    int i = 0;
    while (i < length) {
        if (state & HC_STRING) {
            int q = quote.From(text, i, length);
            if (q == length) break;
            state &= ~HC_STRING;
            i = q + 1;
            continue;
        }
        if (state & HC_COMMENT) {
            int g = greater.From(text, i, length);
            if (g == length) break;
            if (g >= 2 && text[g - 1] == '-' && text[g - 2] == '-') state &= ~HC_COMMENT;
            i = g + 1;
            continue;
        }
        if (opening < i) {
            opening = length;
            for (int from = i + 1; from < length;) {
                int b = bang.From(text, from, length);
                if (b + 2 >= length) break;
                if (text[b - 1] == '<' && text[b + 1] == '-' && text[b + 2] == '-') {
                    opening = b - 1;
                    break;
                }
                from = b + 1;
            }
        }
        int q = quote.From(text, i, length);
        if (q < opening) {
            state |= HC_STRING;
            i = q + 1;
        } else if (opening < length) {
            state = (state & ~HC_TAG) | HC_COMMENT;
            i = opening + 4;
        } else {
            break;
        }
    }
    return state & kHtmlStateMask;
}

namespace {

#if defined(__SSE2__)
// Bytes [0, n) of a line shorter than 16, without reading past them, zero-filled.
__m128i LoadShort(const char* p, int n) {
    if (n >= 8) {
        std::uint64_t low, high;
        std::memcpy(&low, p, 8);
        std::memcpy(&high, p + n - 8, 8);
        // The loads overlap in 16 - n bytes, the lowest of `high`.
        high = n == 8 ? 0 : high >> (8 * (16 - n));
        return _mm_set_epi64x(std::int64_t(high), std::int64_t(low));
    }
    std::uint64_t bytes = 0;
    if (n >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        bytes = low | ((std::uint64_t(high) >> (8 * (8 - n))) << 32);
    } else {
        for (int k = 0; k < n; ++k)
            bytes |= std::uint64_t(static_cast<unsigned char>(p[k])) << (8 * k);
    }
    return _mm_set_epi64x(0, std::int64_t(bytes));
}

// Whether text[0, n) holds no '!'; if so, `odd` tells whether it holds an odd number of
// double quotes. The quote lanes are XORed from block to block, so their parity is the
// count's. Bytes up to text[readable - 1] may be read.
//
// With kOpens, a line that may open a <style> or <script> counts as one with a '!'; the
// caller makes sure that n + 18 bytes may be read.
//
// It goes on from text[i], with what was found before it in `quotes` and `bangs`.
template <bool kOpens>
[[gnu::always_inline]] inline bool QuoteParityFrom(const char* text, int n, int readable, bool& odd,
                                                   int i, __m128i quotes, __m128i bangs) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i bang = _mm_set1_epi8('!');
    auto take = [&](__m128i v) {
        quotes = _mm_xor_si128(quotes, _mm_cmpeq_epi8(v, quote));
        bangs = _mm_or_si128(bangs, _mm_cmpeq_epi8(v, bang));
    };
    for (; i + 16 <= n; i += 16) {
        take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)));
        if constexpr (kOpens) bangs = _mm_or_si128(bangs, MayOpenVector(text, i));
    }
    if (i < n) {
        if (readable >= i + 16) {
            // One block from the line's last bytes on, what lies past them masked off:
            // the branch the lines of a buffer take, whatever their length.
            alignas(16) static constexpr unsigned char kHead[32] = {
                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,
                0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
            __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kHead + 16 - (n - i)));
            take(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), keep));
            if constexpr (kOpens)
                bangs = _mm_or_si128(bangs, _mm_and_si128(MayOpenVector(text, i), keep));
        } else if (n >= 16) {
            // The last 16 bytes, with those already taken masked off.
            alignas(16) static constexpr unsigned char kTail[32] = {
                0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTail + (n - i)));
            take(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16)),
                               keep));
        } else {
            take(LoadShort(text, n));
        }
    }
    if (_mm_movemask_epi8(bangs)) return false;
    odd = __builtin_parity(unsigned(_mm_movemask_epi8(quotes)));
    return true;
}

template <bool kOpens>
[[gnu::always_inline]] inline bool QuoteParity(const char* text, int n, int readable, bool& odd) {
    return QuoteParityFrom<kOpens>(text, n, readable, odd, 0, _mm_setzero_si128(),
                                   _mm_setzero_si128());
}

#if defined(TAGVANE_HTML_AVX2)
// One block of QuoteParityAvx2: `v` holds the bytes at p, those past the line zero, so
// none of them counts; p[1, 34) are read for the openings, where bytes past the line may
// make a false one only, which sends the line the slow way.
[[gnu::target("avx2"), gnu::always_inline]] inline void TakeAvx2(__m256i v, const char* p,
                                                                 __m256i& quotes, __m256i& bangs) {
    const __m256i low = _mm256_set1_epi8(0x20);
    __m256i v1 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), low);
    __m256i v2 = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2)), low);
    quotes = _mm256_xor_si256(quotes, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')));
    __m256i opens = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('<')),
                                                      _mm256_cmpeq_epi8(v1, _mm256_set1_epi8('s'))),
                                     _mm256_or_si256(_mm256_cmpeq_epi8(v2, _mm256_set1_epi8('c')),
                                                     _mm256_cmpeq_epi8(v2, _mm256_set1_epi8('t'))));
    bangs =
        _mm256_or_si256(bangs, _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('!')), opens));
}

// QuoteParity<true> reading 32 bytes at a time where the processor can: looking for the
// openings too costs little more than the quotes alone then. No lambdas here: they would
// not take the function's target.
[[gnu::target("avx2"), gnu::always_inline]] inline bool QuoteParityAvx2(const char* text, int n,
                                                                        int readable, bool& odd) {
    __m256i quotes = _mm256_setzero_si256();
    __m256i bangs = _mm256_setzero_si256();
    int i = 0;
    // Whole blocks while the two bytes after each may be read.
    for (; i + 32 <= n && i + 34 <= readable; i += 32)
        TakeAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i)), text + i, quotes,
                 bangs);
    if (i < n && readable >= i + 34) {
        // The line's last bytes, what lies past them masked off.
        alignas(32) static constexpr unsigned char kHead[64] = {
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kHead + 32 - (n - i)));
        TakeAvx2(
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i)), keep),
            text + i, quotes, bangs);
        i = n;
    }
    if (i >= n) {
        if (!_mm256_testz_si256(bangs, bangs)) return false;
        odd = __builtin_parity(unsigned(_mm256_movemask_epi8(quotes)));
        return true;
    }
    // The halves fold into one: XOR keeps the parity of the quotes.
    __m128i q = _mm_xor_si128(_mm256_castsi256_si128(quotes), _mm256_extracti128_si256(quotes, 1));
    __m128i b = _mm_or_si128(_mm256_castsi256_si128(bangs), _mm256_extracti128_si256(bangs, 1));
    return QuoteParityFrom<true>(text, n, readable, odd, i, q, b);
}
#endif
#endif

}  // namespace

namespace {

template <bool kStyleAndScript>
void EndCookiesOf(std::uint32_t state, const LineRef* lines, int count, std::uint32_t* out) {
    for (int k = 0; k < count; ++k) {
        const LineRef& line = lines[k];
#if defined(__SSE2__)
        bool odd = false;
        // Outside a comment, and with no "<!--" to open one, each quote opens or closes
        // a string and nothing else changes the state. Unless the line may open a <style>
        // or <script>, which the same reading looks for when the bytes after the line may
        // be read.
        if (!(state & (HC_COMMENT | kInnerStateMask))) {
            bool plain;
            if constexpr (!kStyleAndScript)
                plain = QuoteParity<false>(line.text, line.length, line.readable, odd);
            else if (line.readable >= line.length + 18) [[likely]]
                plain = QuoteParity<true>(line.text, line.length, line.readable, odd);
            else
                plain = QuoteParity<false>(line.text, line.length, line.readable, odd) &&
                        !MayOpenInner(line.text, line.length);
            if (plain) {
                if (odd) state ^= HC_STRING;
                out[k] = state;
                continue;
            }
        }
#endif
        out[k] = state = HtmlLineEndCookie(state, line.text, line.length, kStyleAndScript);
    }
}

#if defined(TAGVANE_HTML_AVX2)
// QuoteParity<true> 64 bytes at a time, the comparisons of each byte with the next two
// made under the mask of those before: half the work per byte of QuoteParityAvx2. Loads
// under a mask read nothing past the line.
[[gnu::target("avx512f,avx512bw")]] inline bool QuoteParityAvx512(const char* text, int n,
                                                                  bool& odd) {
    const __m512i low = _mm512_set1_epi8(0x20);
    std::uint64_t quotes = 0;
    __mmask64 hits = 0;
    for (int i = 0; i < n; i += 64) {
        const int left = n - i;
        const __mmask64 keep = left >= 64 ? ~__mmask64(0) : (__mmask64(1) << left) - 1;
        const char* p = text + i;
        __m512i v = _mm512_loadu_si512(p);
        __m512i v1 = _mm512_or_si512(_mm512_loadu_si512(p + 1), low);
        __m512i v2 = _mm512_or_si512(_mm512_loadu_si512(p + 2), low);
        quotes ^= _mm512_mask_cmpeq_epi8_mask(keep, v, _mm512_set1_epi8('"'));
        __mmask64 s = _mm512_mask_cmpeq_epi8_mask(
            _mm512_mask_cmpeq_epi8_mask(keep, v, _mm512_set1_epi8('<')), v1, _mm512_set1_epi8('s'));
        hits |= _mm512_mask_cmpeq_epi8_mask(s, v2, _mm512_set1_epi8('c')) |
                _mm512_mask_cmpeq_epi8_mask(s, v2, _mm512_set1_epi8('t')) |
                _mm512_mask_cmpeq_epi8_mask(keep, v, _mm512_set1_epi8('!'));
    }
    if (hits) return false;
    odd = __builtin_parityll(quotes);
    return true;
}

// EndCookiesOf<true> with QuoteParityAvx512.
[[gnu::target("avx512f,avx512bw")]] void EndCookiesAvx512(std::uint32_t state, const LineRef* lines,
                                                          int count, std::uint32_t* out) {
    for (int k = 0; k < count; ++k) {
        const LineRef& line = lines[k];
        bool odd = false;
        if (!(state & (HC_COMMENT | kInnerStateMask))) {
            // Whole blocks are read, and the two bytes after them.
            bool plain = line.readable >= ((line.length + 63) & ~63) + 2
                             ? QuoteParityAvx512(line.text, line.length, odd)
                             : QuoteParity<false>(line.text, line.length, line.readable, odd) &&
                                   !MayOpenInner(line.text, line.length);
            if (plain) {
                if (odd) state ^= HC_STRING;
                out[k] = state;
                continue;
            }
        }
        out[k] = state = HtmlLineEndCookie(state, line.text, line.length, true);
    }
}

// EndCookiesOf<true> with QuoteParityAvx2.
[[gnu::target("avx2")]] void EndCookiesAvx2(std::uint32_t state, const LineRef* lines, int count,
                                            std::uint32_t* out) {
    for (int k = 0; k < count; ++k) {
        const LineRef& line = lines[k];
        bool odd = false;
        if (!(state & (HC_COMMENT | kInnerStateMask))) {
            bool plain = line.readable >= line.length + 18
                             ? QuoteParityAvx2(line.text, line.length, line.readable, odd)
                             : QuoteParity<false>(line.text, line.length, line.readable, odd) &&
                                   !MayOpenInner(line.text, line.length);
            if (plain) {
                if (odd) state ^= HC_STRING;
                out[k] = state;
                continue;
            }
        }
        out[k] = state = HtmlLineEndCookie(state, line.text, line.length, true);
    }
}
#endif

}  // namespace

namespace {
int widestReading = 512;
}  // namespace

void LimitHtmlCookiePassReading(int bits) { widestReading = bits; }

void HtmlLineEndCookies(std::uint32_t cookie, const LineRef* lines, int count, std::uint32_t* out,
                        bool styleAndScript) {
#if defined(TAGVANE_HTML_AVX2)
    if (styleAndScript && kHasAvx512 && widestReading >= 512) {
        EndCookiesAvx512(cookie & kHtmlStateMask, lines, count, out);
        return;
    }
    if (styleAndScript && kHasAvx2 && widestReading >= 256) {
        EndCookiesAvx2(cookie & kHtmlStateMask, lines, count, out);
        return;
    }
#endif
    if (styleAndScript)
        EndCookiesOf<true>(cookie & kHtmlStateMask, lines, count, out);
    else
        EndCookiesOf<false>(cookie & kPlainHtmlStateMask, lines, count, out);
}
