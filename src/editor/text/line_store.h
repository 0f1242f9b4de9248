#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/blocked_vector.h"
#include "editor/text/line_break.h"

class LineAllocator;

// Sixteen bytes a line: a file of a million lines spends 16 MB on them.
struct TextLine {
    char* text;
    int length;
    std::uint32_t flags : 24;
    LineBreak lineBreak : 2;
    // The text is a block of the line's own, with its capacity kept just before it.
    // A line as loaded points into the loaded text instead and has no room to grow:
    // it gets a block of its own when it does.
    std::uint32_t owned : 1;
    // For a line as loaded: every byte is ASCII other than tab, so that each takes one
    // column in any encoding. Cleared when the line's bytes are rewritten in place.
    std::uint32_t plain : 1;
};

// What a load found of the widest lines: the longest of the lines whose bytes take one
// column each and (the first thousands of) the lines that long, and the other lines long
// enough in bytes to be wider (no byte takes more columns than a tab): at a tab width up
// to tab_columns::kDefaultTabWidth in `others`, and those that are so only at a wider tab
// (up to kMaxTabWidth) apart, so that a view at the usual width walks the short list
// alone. The second list is given up (`wideTabsListed` false) when it grows too long.
struct LoadedWidths {
    int widestPlain = 0;
    std::vector<int> widestPlainLines;
    std::vector<int> others;
    std::vector<int> othersAtWideTabs;
    bool wideTabsListed = true;
};

// The line records of one text and the memory their bytes live in: the text as loaded,
// which the lines point into until they change, and the blocks of lines of their own.
// It knows nothing of notices or undo; the buffer keeps positions valid.
class CLineStore {
public:
    static constexpr std::uint32_t kFlagBits = 0xFFFFFFu;

    CLineStore();
    ~CLineStore();
    CLineStore(const CLineStore&) = delete;
    CLineStore& operator=(const CLineStore&) = delete;

    BlockedVector<TextLine>& Lines() { return lines; }
    const BlockedVector<TextLine>& Lines() const { return lines; }
    int Count() const { return static_cast<int>(lines.size()); }

    // Bytes from the line's text on that may be read, at least its length: its block, or
    // for a line as loaded the rest of the loaded text.
    int ReadableOf(const TextLine& record) const {
        if (record.owned) return CapacityOf(record);
        const std::size_t rest = std::size_t(loadedText.data() + loadedText.size() - record.text);
        return int(std::min<std::size_t>(rest, std::size_t(INT_MAX)));
    }
    static int CapacityOf(const TextLine& line);

    // A line of its own holding `count` bytes, with no break yet.
    TextLine MakeLine(const char* bytes, int count);
    void ReleaseLine(TextLine& line);
    // Makes room for `needed` bytes in the line, keeping its first `used` bytes.
    void ReserveInLine(TextLine& line, int needed, int used);
    // A new line of `count` bytes at `position` (-1: after the last).
    void InsertLine(const char* bytes, int count, int position);
    void AppendToLine(int line, const char* bytes, int count);

    // Every line and its memory gone, the loaded text and widths with them.
    void Clear();
    // The text the lines of a load are to point into; it does not move until the next.
    std::string& LoadedText() { return loadedText; }
    void TakeLoadedText(std::string&& text) { loadedText = std::move(text); }
    // Trades the lines, the loaded text and the blocks with `other`; the widths are
    // forgotten, as they belong to no text either holds now.
    void Swap(CLineStore& other);

    // The loaded widths, while `changes` is still the count they were set for.
    const LoadedWidths* LoadedWidthsAt(std::uint64_t changes) const {
        return widthsAt == changes ? &widths : nullptr;
    }
    void SetLoadedWidths(LoadedWidths&& found, std::uint64_t changes) {
        widths = std::move(found);
        widthsAt = changes;
    }
    void ForgetLoadedWidths();

    // Lines from (startChar, startLine) to (endChar, endLine), each followed by its own
    // break, also listing (when `loneCrs` is given) the offsets of the CRs that would read
    // back as part of a CR LF.
    void JoinRange(int startLine, int startChar, int endLine, int endChar, std::string& out,
                   std::vector<std::size_t>* loneCrs) const;
    // Every line with its break, handed to `write` in pieces of about a mebibyte (a longer
    // line in a piece of its own); false as soon as `write` returns false.
    bool Write(const std::function<bool(std::string_view)>& write) const;
    // The first line with any of the flags in `mask`, or -1.
    int FindLineWithFlag(std::uint32_t mask) const;

private:
    BlockedVector<TextLine> lines;
    std::string loadedText;
    std::unique_ptr<LineAllocator> allocator;
    LoadedWidths widths;
    std::uint64_t widthsAt = ~std::uint64_t(0);
};
