#include "editor/view/char_offsets.h"

#include <algorithm>

#include "editor/text/position_update.h"
#include "editor/text/text_buffer.h"

CCharOffsets::~CCharOffsets() { Follow(nullptr); }

void CCharOffsets::Follow(CTextBuffer* next) {
    if (next == buffer) return;
    if (buffer) buffer->DetachListener(this);
    buffer = next;
    built = false;
    if (buffer) buffer->AttachListener(this);
}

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
    return chars + (line + 1 < buffer->LineCount() ? 1 : 0);
}

void CCharOffsets::Build() {
    const int count = buffer ? buffer->LineCount() : 0;
    units.assign(std::size_t(count), 0);
    tree.assign(std::size_t(count) + 1, 0);
    total = 0;
    for (int line = 0; line < count; ++line) {
        units[std::size_t(line)] = LineUnits(line);
        total += units[std::size_t(line)];
        // Linear build: each node takes its own value, then hands its sum to its parent.
        const std::size_t i = std::size_t(line) + 1;
        tree[i] += units[std::size_t(line)];
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= std::size_t(count)) tree[parent] += tree[i];
    }
    built = true;
}

void CCharOffsets::Set(int line, int value) {
    const std::int64_t delta = value - units[std::size_t(line)];
    if (delta == 0) return;
    units[std::size_t(line)] = value;
    total += delta;
    for (std::size_t i = std::size_t(line) + 1; i < tree.size(); i += i & (~i + 1)) tree[i] += delta;
}

std::int64_t CCharOffsets::Prefix(int line) const {
    std::int64_t sum = 0;
    for (std::size_t i = std::size_t(line); i > 0; i -= i & (~i + 1)) sum += tree[i];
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
    const int x = std::clamp(pt.x, 0, buffer->LineLength(line));
    return Prefix(line) +
           UnitsOf(buffer->LineText(line), x, buffer->Encoding() == TextEncoding::Utf8);
}

CPoint CCharOffsets::PointAt(std::int64_t offset) {
    if (!buffer) return CPoint(0, 0);
    if (!built) Build();
    offset = std::clamp<std::int64_t>(offset, 0, total);
    // The last line whose start is at or before the offset: a descent through the tree.
    std::size_t index = 0;
    std::int64_t before = 0;
    std::size_t step = 1;
    while (step * 2 < tree.size()) step *= 2;
    for (; step > 0; step /= 2) {
        const std::size_t next = index + step;
        if (next < tree.size() && before + tree[next] <= offset) {
            index = next;
            before += tree[next];
        }
    }
    int line = std::min(int(index), buffer->LineCount() - 1);
    // An offset on a line's break belongs to the end of that line.
    if (line > 0 && Prefix(line) > offset) --line;
    const std::int64_t into = offset - Prefix(line);
    const char* text = buffer->LineText(line);
    const int length = buffer->LineLength(line);
    const bool utf8 = buffer->Encoding() == TextEncoding::Utf8;
    if (!utf8 || buffer->LineIsPlain(line)) return CPoint(int(std::min<std::int64_t>(into, length)), line);
    std::int64_t seen = 0;
    int x = 0;
    while (x < length) {
        const auto b = static_cast<unsigned char>(text[x]);
        const int step = b >= 0xF0 ? 2 : 1;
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
    if (!built) return;  // nothing asked yet: nothing to keep
    const int count = buffer->LineCount();
    std::int64_t offset = 0;
    std::int64_t inserted = 0;
    std::int64_t removed = 0;
    if ((flags & UF_RESET) || count != int(units.size()) || line < 0) {
        // Lines came or went: built again, told as one change from the first line on.
        const std::int64_t before = total;
        const int from = std::clamp(line, 0, std::max(0, int(units.size()) - 1));
        offset = (flags & UF_RESET) || units.empty() ? 0 : Prefix(from);
        Build();
        if ((flags & UF_RESET) || line < 0) {
            offset = 0;
            removed = before;
            inserted = total;
        } else if (adjust && adjust->kind == CPositionUpdate::Kind::Insert) {
            offset = OffsetOf(adjust->start);
            inserted = total - before;
        } else if (adjust && adjust->kind == CPositionUpdate::Kind::Delete) {
            offset = OffsetOf(adjust->start);
            removed = before - total;
        } else {
            removed = before - offset;
            inserted = total - offset;
        }
    } else {
        // Within lines: each changed line looked at again.
        int first = line;
        int last = line;
        if (adjust) {
            first = std::min(first, adjust->start.y);
            last = std::max(last, adjust->end.y);
        }
        first = std::clamp(first, 0, count - 1);
        last = std::clamp(last, first, count - 1);
        offset = Prefix(first);
        std::int64_t old = 0;
        for (int l = first; l <= last; ++l) old += units[std::size_t(l)];
        for (int l = first; l <= last; ++l) Set(l, LineUnits(l));
        std::int64_t now = 0;
        for (int l = first; l <= last; ++l) now += units[std::size_t(l)];
        if (adjust && adjust->kind != CPositionUpdate::Kind::Replace) {
            offset = OffsetOf(adjust->start);
            (now >= old ? inserted : removed) = now >= old ? now - old : old - now;
        } else {
            removed = old;
            inserted = now;
        }
    }
    if (changed && (inserted || removed)) changed(offset, inserted, removed);
}
