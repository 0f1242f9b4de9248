/*
 * Gives every line of a text room for its bytes, and joins the lines or writes them out again. A
 * line's bytes lie either in the loaded text, with no spare room, or in a block of the line's own,
 * and the first growth moves a loaded line into such a block. The sizes handed to the allocator
 * come from the capacity kept at the front of the block, so it is grown and freed with the size it
 * was allocated with. Callers set the breaks of new lines themselves, and joining needs one on
 * each line it covers but the last.
 */
#include "editor/text/line_store.h"

#include <cassert>
#include <cstring>
#include <utility>

#include "editor/text/line_allocator.h"

namespace {
// An owned line's block starts with its capacity; the text follows it, 16-byte aligned.
constexpr int kHeader = LineAllocator::kGranule;

char* BlockOf(const TextLine& line) { return line.text - kHeader; }

// A new line, or a line that outgrows its block, gets room for at least one more
// character, rounded to 16 bytes, so typing reallocates at most every 16 characters.
int CapacityFor(int length) {
    // The result is strictly more than `length`: 0 to 15 give 16, while 16 already gives 32.
    return (length / LineAllocator::kGranule + 1) * LineAllocator::kGranule;
}
}  // namespace

CLineStore::CLineStore() : allocator(std::make_unique<LineAllocator>()) {}

CLineStore::~CLineStore() { Clear(); }

// A loaded line reports its length as its capacity, so anything that makes it longer first moves
// it out of the loaded text.
int CLineStore::CapacityOf(const TextLine& line) {
    if (!line.owned) return line.length;
    int capacity;
    std::memcpy(&capacity, BlockOf(line), sizeof capacity);
    return capacity;
}

TextLine CLineStore::MakeLine(const char* bytes, int count) {
    assert(count >= 0);
    const int capacity = CapacityFor(count);
    char* block = allocator->Allocate(capacity + kHeader);
    std::memcpy(block, &capacity, sizeof capacity);
    TextLine line{block + kHeader, count, 0, LineBreak::None, 1, 0};
    if (count > 0) std::memcpy(line.text, bytes, std::size_t(count));
    return line;
}

// The record keeps its old length, so it must be dropped or overwritten afterwards. A loaded
// line's bytes belong to the loaded text and are not freed here.
void CLineStore::ReleaseLine(TextLine& line) {
    if (line.owned) allocator->Free(BlockOf(line), CapacityOf(line) + kHeader);
    line.text = nullptr;
    line.owned = 0;
}

// `used` may be less than the line's length when the caller is about to write all the bytes anew.
// The length stays as it is; the caller sets it once the new bytes are in.
void CLineStore::ReserveInLine(TextLine& line, int needed, int used) {
    assert(used >= 0 && used <= line.length && used <= needed);
    const int old = CapacityOf(line);
    if (needed <= old) return;
    const int capacity = CapacityFor(needed);
    char* block;
    if (line.owned) {
        block = allocator->Grow(BlockOf(line), old + kHeader, capacity + kHeader, kHeader + used);
    } else {
        // A loaded line moves out of the loaded text into a block of its own.
        block = allocator->Allocate(capacity + kHeader);
        if (used > 0) std::memcpy(block + kHeader, line.text, std::size_t(used));
        line.owned = 1;
    }
    std::memcpy(block, &capacity, sizeof capacity);
    line.text = block + kHeader;
}

void CLineStore::InsertLine(const char* bytes, int count, int position) {
    assert(position == -1 || (position >= 0 && position <= Count()));
    lines.Insert(position == -1 ? lines.size() : std::size_t(position), MakeLine(bytes, count));
}

// `bytes` must not lie in this same line, as making room may move its block.
void CLineStore::AppendToLine(int lineIndex, const char* bytes, int count) {
    assert(lineIndex >= 0 && lineIndex < Count() && count >= 0);
    if (count == 0) return;
    TextLine& line = lines[std::size_t(lineIndex)];
    ReserveInLine(line, line.length + count, line.length);
    std::memcpy(line.text + line.length, bytes, std::size_t(count));
    line.length += count;
}

void CLineStore::Clear() {
    // Chunked blocks go back all at once; only blocks of long lines are freed singly,
    // so clearing a large file stays linear and cheap.
    lines.ForRange(0, lines.size(), [this](TextLine& line) {
        // This pass reads capacities out of the blocks, so it has to come before ReleaseAll. The
        // size tested includes the header, as it did when the block was allocated.
        if (line.owned && LineAllocator::IsLarge(CapacityOf(line) + kHeader)) ReleaseLine(line);
    });
    allocator->ReleaseAll();
    lines.Release();
    std::string().swap(loadedText);
    ForgetLoadedWidths();
}

void CLineStore::Swap(CLineStore& other) {
    std::swap(lines, other.lines);
    std::swap(loadedText, other.loadedText);
    // The allocator goes along with the lines, since an owned block must be freed through the one
    // it came from.
    std::swap(allocator, other.allocator);
    ForgetLoadedWidths();
    other.ForgetLoadedWidths();
}

void CLineStore::ForgetLoadedWidths() {
    widths = LoadedWidths{};
    widthsAt = ~std::uint64_t(0);
}

void CLineStore::JoinRange(int startLine, int startChar, int endLine, int endChar, std::string& out,
                           std::vector<std::size_t>* loneCrs) const {
    out.clear();
    if (startLine == endLine) {
        const TextLine& line = lines[std::size_t(startLine)];
        if (endChar > startChar)
            out.assign(line.text + startChar, std::size_t(endChar - startChar));
        return;
    }
    std::size_t size = 0;
    for (int i = startLine; i <= endLine; ++i)
        size += std::size_t(lines[std::size_t(i)].length) + 2;
    out.reserve(size);

    auto appendBreak = [&](int i) {
        const TextLine& line = lines[std::size_t(i)];
        assert(line.lineBreak != LineBreak::None);
        // A lone CR straight before the LF of an empty line that the range holds whole.
        if (loneCrs && line.lineBreak == LineBreak::Cr && i + 1 < endLine) {
            // With the lines "a" CR, "" LF and "b" joined whole, the result is "a\r\nb" and offset
            // 1 is listed. Were the empty line the last of the range, its LF would not be written
            // and the CR could not be misread.
            const TextLine& next = lines[std::size_t(i) + 1];
            if (next.length == 0 && next.lineBreak == LineBreak::Lf) loneCrs->push_back(out.size());
        }
        out.append(LineBreakBytes(line.lineBreak));
    };
    const TextLine& first = lines[std::size_t(startLine)];
    out.append(first.text + startChar, std::size_t(first.length - startChar));
    appendBreak(startLine);
    for (int i = startLine + 1; i < endLine; ++i) {
        const TextLine& line = lines[std::size_t(i)];
        out.append(line.text, std::size_t(line.length));
        appendBreak(i);
    }
    out.append(lines[std::size_t(endLine)].text, std::size_t(endChar));
}

bool CLineStore::Write(const std::function<bool(std::string_view)>& write) const {
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::string piece;
    // A piece may be filled to exactly kPiece by text and then take a two-byte break, so with this
    // reserve it never reallocates.
    piece.reserve(kPiece + 2);
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TextLine& line = lines[i];
        const std::string_view text(line.text, std::size_t(line.length));
        if (piece.size() + text.size() > kPiece && !piece.empty()) {
            if (!write(piece)) return false;
            piece.clear();
        }
        // Whatever was gathered has just been flushed, so the order holds; the long line's break
        // starts the next piece.
        if (text.size() > kPiece) {
            if (!write(text)) return false;
        } else {
            piece.append(text);
        }
        piece.append(LineBreakBytes(line.lineBreak));
    }
    return piece.empty() || write(piece);
}

int CLineStore::FindLineWithFlag(std::uint32_t mask) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].flags & mask) return int(i);
    }
    return -1;
}
