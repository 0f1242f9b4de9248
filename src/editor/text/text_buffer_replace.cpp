// Replace All as one change: every occurrence rewritten line by line, one notice, one
// undo entry that holds only positions and the replaced bytes.
#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>

#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"

namespace {
// Where the occurrences stand once each has changed length by `delta`.
std::vector<CPoint> ShiftedPositions(const std::vector<CPoint>& at, int delta) {
    // The shift adds up along a line and starts again at zero on the next, since a replacement
    // never changes the number of lines. With 3 bytes replaced by 5, occurrences at columns 1 and
    // 6 of one line end up at 1 and 8.
    std::vector<CPoint> moved(at.size());
    int line = -1;
    int shift = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (at[i].y != line) {
            line = at[i].y;
            shift = 0;
        }
        moved[i] = CPoint(at[i].x + shift, line);
        shift += delta;
    }
    return moved;
}
}  // namespace

// The positions must be ascending and must not overlap, as RewriteOccurrences copies the text
// between them in a single pass. The replacement may hold no break or NUL, so the lines stay the
// same in number.
bool CTextBuffer::ReplaceOccurrences(CBufferView* source, std::vector<CPoint> at, int length,
                                     std::string_view text) {
    if (readOnly || at.empty() || length <= 0) return false;
    assert(text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    auto batch = std::make_shared<ReplaceBatch>();
    batch->oldLength = length;
    batch->newText.assign(text);
    batch->oldBytes.reserve(at.size() * std::size_t(length));
    for (CPoint p : at) {
        assert(p.y >= 0 && p.y < LineCount() && p.x >= 0 && p.x + length <= LineLength(p.y));
        // Saved before the rewrite destroys them. The pieces lie end to end, so occurrence i
        // starts at i * length.
        batch->oldBytes.append(LineText(p.y) + p.x, std::size_t(length));
    }
    batch->at = std::move(at);

    RewriteOccurrences(source, batch->at, length, batch->newText, int(text.size()), true);

    const bool ownGroup = !inGroup;
    if (ownGroup) OpenUndoGroup(false);
    CPoint first = batch->at.front();
    // The entry starts as an empty deletion, which lets RecordUndo handle the redo tail, the limit
    // and the grouping. The flag and the batch added below turn it into a replacement.
    RecordUndo(false, first, first, {});
    UndoEntry& entry = undoEntries.back();
    entry.flags |= UE_REPLACE;
    entry.batch = std::move(batch);
    if (ownGroup) CloseUndoGroup();
    return true;
}

// Each touched line is put together in `rebuilt` and copied back once. For "a--b--c" with
// occurrences at 1 and 4, oldLength 2 and the piece "+", `copied` goes from 0 to 3 to 6 and the
// line becomes "a+b+c". `at` must not be empty, since the notice names its first line.
void CTextBuffer::RewriteOccurrences(CBufferView* source, const std::vector<CPoint>& at,
                                     int oldLength, std::string_view pieces, int pieceLength,
                                     bool repeated) {
    std::string rebuilt;
    std::size_t i = 0;
    while (i < at.size()) {
        const int y = at[i].y;
        TextLine& line = lines[std::size_t(y)];
        rebuilt.clear();
        int copied = 0;
        for (; i < at.size() && at[i].y == y; ++i) {
            rebuilt.append(line.text + copied, std::size_t(at[i].x - copied));
            // The index i runs over all lines, not within one, which matches the order in which
            // the old bytes were packed.
            rebuilt.append(
                repeated ? pieces
                         : pieces.substr(i * std::size_t(pieceLength), std::size_t(pieceLength)));
            copied = at[i].x + oldLength;
        }
        rebuilt.append(line.text + copied, std::size_t(line.length - copied));
        const int length = int(rebuilt.size());
        ReserveInLine(line, length, 0);
        line.plain = 0;  // the replacements may hold anything
        std::memcpy(line.text, rebuilt.data(), rebuilt.size());
        line.length = length;
    }
    if (editObserver && !replaying)
        editObserver->TextReplaced(at, oldLength, pieces, pieceLength, repeated);
    CReplacePositionUpdate adjust(at, oldLength, pieceLength);
    NotifyViews(source, &adjust, UF_HORZRANGE | UF_VERTRANGE, at.front().y);
    if (!IsTextModified()) SetTextModified(true);
}

// Everything is checked before the first line is touched, so a false return leaves the text as it
// was.
bool CTextBuffer::ReplayReplace(const std::vector<CPoint>& at, int oldLength,
                                std::string_view pieces, int pieceLength, bool repeated) {
    if (at.empty() || oldLength < 0 || pieceLength < 0) return false;
    if (pieces.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
    if (repeated ? pieces.size() != std::size_t(pieceLength)
                 : pieces.size() != at.size() * std::size_t(pieceLength))
        return false;
    // Within lines, ascending and apart, and no line grown past what an int holds.
    for (std::size_t i = 0; i < at.size(); ++i) {
        const CPoint p = at[i];
        if (p.y < 0 || p.y >= LineCount() || p.x < 0 ||
            std::int64_t(p.x) + oldLength > LineLength(p.y))
            return false;
        // With an oldLength of 0 two positions may coincide. That happens when a removal is
        // reversed: taking "ab" out of "abab" leaves both occurrences at column 0.
        if (i > 0 && (p.y < at[i - 1].y || (p.y == at[i - 1].y && p.x < at[i - 1].x + oldLength)))
            return false;
    }
    if (std::int64_t(pieceLength) * std::int64_t(at.size()) > INT_MAX / 2) return false;
    replaying = true;
    RewriteOccurrences(nullptr, at, oldLength, pieces, pieceLength, repeated);
    replaying = false;
    return true;
}

// Runs the rewrite the other way: the new text is now what gets replaced, at its shifted
// positions, and each occurrence receives its own saved bytes. The caret needs no shift, because
// nothing before the first occurrence changed length.
void CTextBuffer::UndoReplace(const ReplaceBatch& batch, CPoint& caret) {
    const int newLength = int(batch.newText.size());
    std::vector<CPoint> now = ShiftedPositions(batch.at, newLength - batch.oldLength);
    RewriteOccurrences(nullptr, now, newLength, batch.oldBytes, batch.oldLength, false);
    caret = batch.at.front();
}

void CTextBuffer::RedoReplace(const ReplaceBatch& batch, CPoint& caret) {
    RewriteOccurrences(nullptr, batch.at, batch.oldLength, batch.newText, int(batch.newText.size()),
                       true);
    const int delta = int(batch.newText.size()) - batch.oldLength;
    const CPoint last = batch.at.back();
    int before = 0;  // occurrences before the last on its line
    for (auto it = batch.at.rbegin() + 1; it != batch.at.rend() && it->y == last.y; ++it) ++before;
    // The caret goes behind the last replacement. With 3 bytes replaced by 5 at columns 1 and 6,
    // one occurrence comes before, so it lands at 6 + 2 + 5 = 13.
    caret = CPoint(last.x + before * delta + int(batch.newText.size()), last.y);
}
