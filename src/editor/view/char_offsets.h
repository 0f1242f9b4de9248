#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "editor/text/document_listener.h"
#include "platform/geometry.h"

class CTextBuffer;

// The text as one run of characters, for readers that count in characters from its
// start (a screen reader): each line's characters in UTF-16 units as the screen shows
// them, then one for its break. Built only when first asked, then kept by line: a change
// within a line costs a look at that line; a change of the line count builds it again at
// the next question. Attached to a buffer as a document listener.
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
    int LineUnits(int line) const;
    void Build();
    void Set(int line, int units);
    std::int64_t Prefix(int line) const;  // units before `line`

    CTextBuffer* buffer = nullptr;
    ChangeHook changed;
    bool built = false;
    // Units of each line (with its break) and a Fenwick tree over them.
    std::vector<int> units;
    std::vector<std::int64_t> tree;
    std::int64_t total = 0;
};
