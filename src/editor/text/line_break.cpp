/*
 * Turns blocks of text into bit masks of their line breaks, picks the prevailing break style from
 * a tally, and rewrites a text to one style. LoadBlock has an SSE2 path and a bytewise one that
 * agree on the layout: bit i stands for byte i of the block. WithLineBreaks walks the text with a
 * LineBreakFinder twice, first to learn the final size and then to write into a string of that
 * size.
 */
#include "editor/text/line_break.h"

#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
#if defined(__SSE2__)
// Bytes "a\r\nb" followed by other letters give bits 1 and 2, so the result is 6. The load needs
// no alignment.
std::uint64_t BreakBits16(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    return std::uint32_t(_mm_movemask_epi8(hits));
}

// Tabs and bytes above 127: the bytes that do not take one column each.
std::uint64_t OddBits16(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // movemask collects the top bit of each byte, which is set exactly for bytes above 127, so
    // tabs alone need a comparison.
    return std::uint32_t(_mm_movemask_epi8(bytes) |
                         _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))));
}
#endif
}  // namespace

void LineBreakFinder::LoadBlock(const char* start) {
    block_ = start;
    loaded_ = true;
    mask_ = 0;
    odd_ = 0;
    const std::ptrdiff_t left = end_ - start;
#if defined(__SSE2__)
    // The vector path needs a whole block left, or its loads would read past `end_`.
    if (left >= kBlock) {
        // The helpers return 64-bit values so that shifts up to 48 keep their bits and the four
        // parts do not overlap.
        mask_ = BreakBits16(start) | BreakBits16(start + 16) << 16 | BreakBits16(start + 32) << 32 |
                BreakBits16(start + 48) << 48;
        if (classify_)
            odd_ = OddBits16(start) | OddBits16(start + 16) << 16 | OddBits16(start + 32) << 32 |
                   OddBits16(start + 48) << 48;
        return;
    }
#endif
    // For a shorter tail the bits from n on stay zero, so nothing is marked beyond the text.
    const int n = int(left < kBlock ? left : kBlock);
    for (int i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(start[i]);
        if (byte == '\r' || byte == '\n') mask_ |= std::uint64_t(1) << i;
        if (classify_ && (byte == '\t' || byte >= 0x80)) odd_ |= std::uint64_t(1) << i;
    }
}

LineBreak LineBreakTally::Style() const {
    LineBreak best = LineBreak::Lf;
    for (LineBreak kind : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
        const auto k = std::size_t(kind);
        const auto b = std::size_t(best);
        // With no breaks counted the answer stays Lf. On equal counts the kind with the lower
        // `first_` wins, and the test for a count above 0 keeps kinds that did not occur out of
        // that comparison.
        if (count_[k] > count_[b] ||
            (count_[k] > 0 && count_[k] == count_[b] && first_[k] < first_[b]))
            best = kind;
    }
    return best;
}

std::string WithLineBreaks(std::string_view text, LineBreak style) {
    assert(style != LineBreak::None);
    const std::string_view bytes = LineBreakBytes(style);
    const char* p = text.data();
    const char* end = p + text.size();
    // The size the text comes out at, counted first: a text whose breaks are all of the
    // style is copied whole, any other is written once into room of its size.
    std::size_t size = text.size();
    bool same = true;
    {
        LineBreakFinder counter(p, end);
        LineBreak kind;
        for (const char* at = counter.Next(p, kind); kind != LineBreak::None;
             at = counter.Next(at + LineBreakLength(kind), kind)) {
            if (kind == style) continue;
            same = false;
            // Adding before subtracting keeps the unsigned sum from wrapping. Turning the 4 bytes
            // "a\r\nb" to Lf gives 4 + 1 - 2 = 3.
            size = size + bytes.size() - LineBreakLength(kind);
        }
    }
    // This also covers an empty text and one without breaks.
    if (same) return std::string(text);
    std::string out(size, '\0');
    char* to = out.data();
    LineBreakFinder finder(p, end);
    for (;;) {
        LineBreak kind;
        const char* at = finder.Next(p, kind);
        // Copying before the test for None writes the text after the last break too.
        std::memcpy(to, p, std::size_t(at - p));
        to += at - p;
        if (kind == LineBreak::None) break;
        std::memcpy(to, bytes.data(), bytes.size());
        to += bytes.size();
        p = at + LineBreakLength(kind);
    }
    assert(to == out.data() + out.size());
    return out;
}
