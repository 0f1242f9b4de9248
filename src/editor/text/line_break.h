#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How a line ends. Every line but the last ends with a break and remembers which one, so
// that a file with any mix of breaks is saved exactly as it was read.
enum class LineBreak : std::uint8_t { None, CrLf, Lf, Cr };

// The bytes of a break: "\r\n", "\n", "\r", or nothing for None.
inline std::string_view LineBreakBytes(LineBreak lineBreak) {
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

inline std::size_t LineBreakLength(LineBreak lineBreak) {
    return lineBreak == LineBreak::CrLf ? 2 : lineBreak == LineBreak::None ? 0 : 1;
}

// Finds the line breaks of a text in order: CR LF, a lone LF and a lone CR each end a
// line. It marks the CR and LF bytes of 64 bytes at a time in a bit mask and walks its
// bits, so the short lines of most files cost a few instructions each and a long line
// is passed over 64 bytes per step.
class LineBreakFinder {
public:
    // With `classify`, NextLine also tells whether a line holds a tab or a byte above 127.
    LineBreakFinder(const char* begin, const char* end, bool classify = false)
        : end_(end), block_(begin), classify_(classify) {}

    // The first break at or after `from` (which only moves forward from call to call, from
    // the text's start on): its first byte and its kind, or `end` and None when no break
    // is left.
    const char* Next(const char* from, LineBreak& kind) {
        bool plain;
        return NextLine(from, kind, plain);
    }

    // Next, also telling whether the bytes from `from` to the break are all ASCII other
    // than tab (`plain`), so that each of them takes one column; known only by a finder
    // made to classify (any other says true).
    const char* NextLine(const char* from, LineBreak& kind, bool& plain) {
        if (!loaded_ || from < block_ || from - block_ >= kBlock) LoadBlock(from);
        bool odd = false;
        for (;;) {
            const std::uint64_t ahead = ~std::uint64_t(0) << (from - block_);
            const std::uint64_t bits = mask_ & ahead;
            if (bits != 0) {
                const int i = __builtin_ctzll(bits);
                const char* at = block_ + i;
                odd = odd || (odd_ & ahead & ((std::uint64_t(1) << i) - 1)) != 0;
                plain = !odd;
                if (*at == '\n')
                    kind = LineBreak::Lf;
                else
                    kind = at + 1 < end_ && at[1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
                return at;
            }
            odd = odd || (odd_ & ahead) != 0;
            if (end_ - block_ <= kBlock) {
                plain = !odd;
                kind = LineBreak::None;
                return end_;
            }
            LoadBlock(block_ + kBlock);
            from = block_;
        }
    }

private:
    static constexpr std::ptrdiff_t kBlock = 64;

    void LoadBlock(const char* start);

    const char* end_;
    const char* block_;  // the first of the bytes `mask_` describes
    std::uint64_t mask_ = 0;
    std::uint64_t odd_ = 0;  // tabs and bytes above 127, when classifying
    bool loaded_ = false;
    bool classify_ = false;
};

// Counts the breaks of a text by kind to find its style: the kind used most, on a tie
// the one found first; LF when there is no break at all.
class LineBreakTally {
public:
    void Add(LineBreak kind) {
        const auto k = std::size_t(kind);
        if (count_[k]++ == 0) first_[k] = seen_;
        ++seen_;
    }
    LineBreak Style() const;
    // Adds the breaks `later` counted, found after all of these.
    void Add(const LineBreakTally& later) {
        for (std::size_t k = 0; k < 4; ++k) {
            if (count_[k] == 0 && later.count_[k] > 0) first_[k] = seen_ + later.first_[k];
            count_[k] += later.count_[k];
        }
        seen_ += later.seen_;
    }

private:
    std::size_t count_[4] = {};
    std::size_t first_[4] = {};
    std::size_t seen_ = 0;
};

// The text with every line break written as `style` (which must not be None).
std::string WithLineBreaks(std::string_view text, LineBreak style);

// The clipboard and drags carry LF breaks, the platform's convention; a pasted or dropped
// text is turned back into the document's style by WithLineBreaks (and the buffer's
// insertion does the same for any text it is given).
inline std::string ToClipboardText(std::string_view text) {
    return WithLineBreaks(text, LineBreak::Lf);
}
