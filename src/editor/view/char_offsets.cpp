/*
 * Converts between text positions (line and byte) and offsets counted in UTF-16 units, keeping a
 * count for each line grouped in blocks with running sums. Following a buffer only marks the
 * counts stale; the first query builds them, and from then on the buffer's change notices patch
 * them. A notice is handled after the text has changed, so new counts are read from the buffer
 * while the old ones come from what is stored here. Block sums, the line count and the total must
 * move together, since every lookup relies on them agreeing.
 */
#include "editor/view/char_offsets.h"

#include <algorithm>

#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"

// Detaches from the buffer, which would otherwise keep a pointer to a dead listener; the followed
// buffer must therefore still be alive here.
CCharOffsets::~CCharOffsets() { Follow(nullptr); }

void CCharOffsets::Follow(CTextBuffer* next) {
    if (next == buffer) return;
    if (buffer) buffer->DetachListener(this);
    buffer = next;
    built = false;
    if (buffer) buffer->AttachListener(this);
}

// Counts lead bytes and skips continuation bytes (10xxxxxx), without checking that sequences are
// well formed. The seven bytes of "aé😀" give 1 + 1 + 2 = 4. A length that ends inside a character
// still counts that character whole.
int CCharOffsets::UnitsOf(const char* bytes, int length, bool utf8) {
    if (!utf8) return length;  // windows-1252: one character, one unit, a byte
    int count = 0;
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) count += b >= 0xF0 ? 2 : 1;  // past U+FFFF: two units
    }
    return count;
}

int CCharOffsets::LineUnits(int line) const {
    const bool utf8 = buffer->Encoding() == TextEncoding::Utf8;
    const int length = buffer->LineLength(line);
    const int chars = buffer->LineIsPlain(line) ? length
                                                : UnitsOf(buffer->LineText(line), length, utf8);
    // The last line has no break, so its count depends on whether a line follows it: "ab" is 3
    // units above another line and 2 at the end.
    return chars + (line + 1 < buffer->LineCount() ? 1 : 0);
}

void CCharOffsets::Build() {
    blocks.clear();
    lines = buffer ? buffer->LineCount() : 0;
    total = 0;
    for (int line = 0; line < lines; ++line) {
        if (blocks.empty() || blocks.back().units.size() == kBlockLines) {
            blocks.emplace_back();
            blocks.back().units.reserve(kBlockLines);
        }
        const int units = LineUnits(line);
        blocks.back().units.push_back(units);
        blocks.back().sum += units;
        total += units;
    }
    built = true;
}

CCharOffsets::Place CCharOffsets::PlaceOf(int line) const {
    std::size_t index = std::size_t(line);
    std::int64_t before = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (index < blocks[b].units.size() || b + 1 == blocks.size()) return {b, index, before};
        index -= blocks[b].units.size();
        before += blocks[b].sum;
    }
    return {0, 0, 0};
}

void CCharOffsets::Set(int line, int value) {
    const Place place = PlaceOf(line);
    int& units = blocks[place.block].units[place.index];
    // Both sums take the difference while `units`, a reference into the block, still holds the old
    // value; it is overwritten last.
    blocks[place.block].sum += value - units;
    total += value - units;
    units = value;
}

void CCharOffsets::InsertLines(int at, int count) {
    if (blocks.empty()) blocks.emplace_back();
    // Lines that come after the last go at the end of the last block.
    const Place place = at >= lines ? Place{blocks.size() - 1, blocks.back().units.size(), 0}
                                    : PlaceOf(at);
    Block& block = blocks[place.block];
    std::vector<int> added;
    added.reserve(std::size_t(count));
    // The buffer already holds the new lines, so they are measured there under their new numbers.
    for (int i = 0; i < count; ++i) added.push_back(LineUnits(at + i));
    block.units.insert(block.units.begin() + std::ptrdiff_t(place.index), added.begin(),
                       added.end());
    for (int units : added) {
        block.sum += units;
        total += units;
    }
    lines += count;
    // A block grown past twice its size is cut in two, so a look stays short.
    if (block.units.size() > 2 * kBlockLines) {
        Block tail;
        tail.units.assign(block.units.begin() + std::ptrdiff_t(kBlockLines), block.units.end());
        block.units.resize(kBlockLines);
        for (int units : tail.units) tail.sum += units;
        block.sum -= tail.sum;
        // Inserting may move the blocks in memory and leave `block` dangling, so its size and sum
        // are settled first. For example, 1024 lines grown by 1100 become blocks of 1024 and 1100.
        blocks.insert(blocks.begin() + std::ptrdiff_t(place.block) + 1, std::move(tail));
    }
}

void CCharOffsets::EraseLines(int at, int count) {
    while (count > 0) {
        // `at` stays the same on each pass because the lines below move up into it. Erasing 100
        // lines at 1000 from two blocks of 1024 takes 24 from the first, then 76 from the start of
        // the second.
        const Place place = PlaceOf(at);
        Block& block = blocks[place.block];
        const std::size_t n = std::min<std::size_t>(std::size_t(count), block.units.size() - place.index);
        for (std::size_t i = 0; i < n; ++i) {
            block.sum -= block.units[place.index + i];
            total -= block.units[place.index + i];
        }
        block.units.erase(block.units.begin() + std::ptrdiff_t(place.index),
                          block.units.begin() + std::ptrdiff_t(place.index + n));
        if (block.units.empty() && blocks.size() > 1)
            blocks.erase(blocks.begin() + std::ptrdiff_t(place.block));
        lines -= int(n);
        count -= int(n);
    }
}

std::int64_t CCharOffsets::Prefix(int line) const {
    if (line >= lines) return total;
    const Place place = PlaceOf(line);
    std::int64_t sum = place.before;
    const std::vector<int>& units = blocks[place.block].units;
    for (std::size_t i = 0; i < place.index; ++i) sum += units[i];
    return sum;
}

std::int64_t CCharOffsets::Count() {
    if (!buffer) return 0;
    if (!built) Build();
    return total;
}

std::int64_t CCharOffsets::OffsetOf(CPoint pt) {
    if (!buffer) return 0;
    if (!built) Build();
    const int line = std::clamp(pt.y, 0, buffer->LineCount() - 1);
    // Stopping at the line's length keeps the result before the line's break.
    const int x = std::clamp(pt.x, 0, buffer->LineLength(line));
    return Prefix(line) +
           UnitsOf(buffer->LineText(line), x, buffer->Encoding() == TextEncoding::Utf8);
}

CPoint CCharOffsets::PointAt(std::int64_t offset) {
    if (!buffer) return CPoint(0, 0);
    if (!built) Build();
    offset = std::clamp<std::int64_t>(offset, 0, total);
    // The line whose units hold the offset; the end of the text is the last line's end.
    int line = 0;
    std::int64_t before = 0;
    std::size_t b = 0;
    // With <=, an offset equal to a line's end including its break belongs to the next line. For
    // "ab" above "c" (3 and 1 units), offset 2 is the end of "ab" and offset 3 the start of "c".
    // The last block and the last line are never stepped over, so offset 4 is the end of "c".
    for (; b + 1 < blocks.size() && before + blocks[b].sum <= offset; ++b) {
        before += blocks[b].sum;
        line += int(blocks[b].units.size());
    }
    if (!blocks.empty()) {
        const std::vector<int>& units = blocks[b].units;
        for (std::size_t i = 0; i + 1 < units.size() && before + units[i] <= offset; ++i) {
            before += units[i];
            ++line;
        }
    }
    line = std::clamp(line, 0, buffer->LineCount() - 1);
    const std::int64_t into = offset - before;
    const char* text = buffer->LineText(line);
    const int length = buffer->LineLength(line);
    const bool utf8 = buffer->Encoding() == TextEncoding::Utf8;
    if (!utf8 || buffer->LineIsPlain(line))
        return CPoint(int(std::min<std::int64_t>(into, length)), line);
    std::int64_t seen = 0;
    int x = 0;
    while (x < length) {
        const auto c = static_cast<unsigned char>(text[x]);
        const int step = c >= 0xF0 ? 2 : 1;
        // A two-unit character that would pass the target is not entered, so x stays on its first
        // byte.
        if (seen + step > into) break;
        seen += step;
        ++x;
        while (x < length && (static_cast<unsigned char>(text[x]) & 0xC0) == 0x80) ++x;
    }
    return CPoint(x, line);
}

void CCharOffsets::OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust,
                                   std::uint32_t flags, int line) {
    (void)source;
    if (flags & UF_FLAGSONLY) return;
    // The next query builds from the text as it is then; until that happens the hook is not called
    // either.
    if (!built) return;  // nothing asked yet: nothing to keep
    const int count = buffer->LineCount();
    const std::int64_t before = total;
    std::int64_t offset = 0;
    if ((flags & UF_RESET) || line < 0 || !adjust) {
        if (!(flags & UF_RESET) && line >= 0 && !adjust && count == lines) {
            // A line rewritten in place.
            offset = Prefix(line);
            // Taken from the stored counts, so it must be read before Set replaces them.
            const std::int64_t old = Prefix(line + 1) - offset;
            Set(line, LineUnits(line));
            const std::int64_t now = Prefix(line + 1) - offset;
            if (changed && (now || old)) changed(offset, now, old);
            return;
        }
        // The change cannot be narrowed to certain lines, so all is counted again and reported as
        // the whole old text replaced by the new.
        Build();
        if (changed) changed(0, total, before);
        return;
    }
    if (adjust->kind == CPositionUpdate::Kind::Replace) {
        // Within lines only: each line holding an occurrence looked at again.
        offset = Prefix(adjust->start.y);
        // `end.y` + 1 may be past the last line, where Prefix gives the total.
        const std::int64_t old = Prefix(adjust->end.y + 1) - offset;
        int last = -1;
        for (const CPoint& at : *adjust->replaced)
            if (at.y != last) Set(last = at.y, LineUnits(at.y));
        const std::int64_t now = Prefix(adjust->end.y + 1) - offset;
        if (changed) changed(offset, now, old);
        return;
    }
    const int first = adjust->start.y;
    if (adjust->kind == CPositionUpdate::Kind::Insert) {
        InsertLines(first + 1, adjust->end.y - first);
    } else {
        EraseLines(first + 1, lines - count);
    }
    // The first line is measured again even when only whole lines came or went: it may have become
    // the last line, or stopped being it, which changes its break.
    Set(first, LineUnits(first));
    if (lines != count) {  // not the change it said it was: start again
        Build();
        if (changed) changed(0, total, before);
        return;
    }
    // Text before the start is untouched, so this offset holds for both the old and the new text.
    // Typing "x", a break and "y" inside "ab" takes the total from 2 to 5 and reports 3 inserted
    // at offset 1.
    offset = OffsetOf(adjust->start);
    if (changed) {
        if (total >= before)
            changed(offset, total - before, 0);
        else
            changed(offset, 0, before - total);
    }
}
