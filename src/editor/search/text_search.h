#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

// Search options, as the Find and Replace dialogs and F3 keep them.
enum : std::uint32_t {
    SF_MATCHCASE = 0x01,
    SF_WHOLEWORD = 0x02,
    SF_UPWARD = 0x10,
    // Not a dialog option: a match must end inside the range too, not only start there
    // (replacing inside a selection never reaches outside it).
    SF_WHOLLYINRANGE = 0x100,
};

// The lines a search walks: a text as an array of byte lines, without their breaks.
class SearchLines {
public:
    virtual ~SearchLines() = default;
    virtual int LineCount() const = 0;
    virtual std::string_view Line(int line) const = 0;
    // Lines [first, first + n) that lie one after another in memory, each followed by its
    // own break: their bytes from the start of `first` to the end of the last one (its
    // break left out), with n >= 1 and the last no further than `last`. A search scans
    // such a row of short lines in one pass. By default the one line.
    virtual int LinesInRow(int first, int last, std::string_view& bytes) const {
        (void)last;
        bytes = Line(first);
        return 1;
    }
};

// One searched text with its options, ready to be looked for in many lines. Matches
// never span lines. Without SF_MATCHCASE the letters a to z and A to Z compare equal;
// every other byte compares as itself. With SF_WHOLEWORD an occurrence counts only when
// the bytes on either side of it in its line are not word characters (ASCII letters,
// digits and the underscore).
class TextMatcher {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    TextMatcher(std::string_view what, std::uint32_t flags);

    std::size_t Length() const { return what.size(); }
    // Whether a match may be looked for in a row of lines with their breaks between them:
    // the text holds no break, so that no match can run from one line into the next.
    bool WithinLines() const { return withinLines; }
    // The first acceptable occurrence in `line` starting at or after `from`, or npos.
    std::size_t FindFirst(std::string_view line, std::size_t from) const;
    // The last acceptable occurrence in `line` starting before `limit`, or npos.
    std::size_t FindLastBefore(std::string_view line, std::size_t limit) const;

    // Any occurrence at or after `from`, acceptable or not.
    std::size_t FindAny(std::string_view line, std::size_t from) const;
    // Whether the occurrence at `at` of `line` counts (its neighbours there for whole words).
    bool Acceptable(std::string_view line, std::size_t at) const;

private:
    std::string what;  // its letters in lower case unless case matters
    // Without match case, 0x20 at each place of a letter in `what` and 0 elsewhere: a byte
    // of the text given these bits is compared with the byte of `what` at the same place.
    std::string fold;
    // The places in `what` of its two rarest bytes in ordinary HTML, which the scan
    // filters on.
    std::size_t first = 0;
    std::size_t second = 0;
    bool matchCase;
    bool wholeWord;
    bool withinLines;
};

// Every acceptable occurrence that lies wholly within [begin, end), none overlapping,
// in text order (what Replace All replaces).
std::vector<CPoint> FindAllInRange(const SearchLines& lines, const TextMatcher& matcher,
                                   CPoint begin, CPoint end);

// The first acceptable occurrence of `what` in `text` (bytes compared as they are), or -1.
int FindInText(std::string_view text, std::string_view what, bool wholeWord);

// Looks for `what` in the lines from `start` (clamped into the range), within
// [rangeBegin, rangeEnd). Downward: the first match starting at or after the position
// and before rangeEnd (ending there too with SF_WHOLLYINRANGE), then with `wrap` once
// more from rangeBegin. Upward (SF_UPWARD): the nearest match starting before the
// position, then the rightmost on each line above, then with `wrap` once more from the
// end of the range. Returns false, leaving `found` alone, when there is none or the
// text is empty.
bool LocateTextInRange(const SearchLines& lines, std::string_view what, CPoint start,
                       CPoint rangeBegin, CPoint rangeEnd, std::uint32_t flags, bool wrap,
                       CPoint& found);

// The same over the whole text.
bool LocateText(const SearchLines& lines, std::string_view what, CPoint start, std::uint32_t flags,
                bool wrap, CPoint& found);
