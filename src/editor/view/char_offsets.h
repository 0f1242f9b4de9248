#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/text/document_listener.h"
#include "platform/geometry.h"

class CTextBuffer;

// An offset for readers that count in an int (Qt's accessibility): one past an int's
// reach stands at its end.
inline int IntOffset(std::int64_t offset) {
    return int(offset < std::int64_t(INT_MAX) ? offset : std::int64_t(INT_MAX));
}

// The text as one run of characters, for readers that count in characters from its
// start (a screen reader): each line's characters in UTF-16 units as the screen shows
// them, then one for its break. Built only when first asked, then kept by line, in blocks
// of lines with their sums: a change looks at the changed lines and the block sums, never
// the whole text. Attached to a buffer as a document listener.
class CCharOffsets : public CDocumentListener {
public:
    // Told after each change: where it starts, and how many characters it put in and
    // took out there.
    using ChangeHook = std::function<void(std::int64_t offset, std::int64_t inserted,
                                          std::int64_t removed)>;

    CCharOffsets() = default;
    ~CCharOffsets() override;
    CCharOffsets(const CCharOffsets&) = delete;
    CCharOffsets& operator=(const CCharOffsets&) = delete;

    // Follows `buffer` (none: detached).
    void Follow(CTextBuffer* buffer);
    CTextBuffer* Buffer() const { return buffer; }
    void SetChangeHook(ChangeHook hook) { changed = std::move(hook); }

    std::int64_t Count();
    // The character offset of a text position; the position of an offset (clamped to the
    // text; an offset inside a character's two units gives that character).
    std::int64_t OffsetOf(CPoint pt);
    CPoint PointAt(std::int64_t offset);

    void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust, std::uint32_t flags,
                         int line) override;

    // The UTF-16 units of a line's bytes as they are shown (for tests and the callers).
    static int UnitsOf(const char* bytes, int length, bool utf8);

private:
    struct Block {
        std::vector<int> units;  // of each line, with its break
        std::int64_t sum = 0;
    };
    // A line's block and its index there.
    struct Place {
        std::size_t block;
        std::size_t index;
        std::int64_t before;  // units of the blocks before it
    };
    static constexpr std::size_t kBlockLines = 1024;

    int LineUnits(int line) const;
    void Build();
    Place PlaceOf(int line) const;
    void Set(int line, int units);
    void InsertLines(int at, int count);  // new lines at `at`, their units looked at
    void EraseLines(int at, int count);
    std::int64_t Prefix(int line) const;  // units before `line`
    int Lines() const { return lines; }

    CTextBuffer* buffer = nullptr;
    ChangeHook changed;
    bool built = false;
    std::vector<Block> blocks;
    int lines = 0;
    std::int64_t total = 0;
};
