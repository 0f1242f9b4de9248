#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/text/block_starts.h"

// An array in blocks of a few thousand entries, most of which hold one fill value, such
// as "not known yet": a block of nothing but the fill takes no memory until an entry of it
// is set. Entries come as the fill, so making the array for a text of millions of lines,
// or adding all of a loaded text's lines to it, costs a few hundred blocks, not a write of
// every entry. Entries are found as in BlockedVector: in the block of the last lookup, or
// by a binary search over the blocks' first indexes.
//
// For plain values only.
template <typename T, std::size_t BlockSize = 4096>
class LazyBlockedVector {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(BlockSize >= 2);

public:
    explicit LazyBlockedVector(T fill) : fill(fill) {}

    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    // Entries that take memory (those of blocks where some entry was set).
    std::size_t capacity() const {
        std::size_t room = 0;
        for (const Block& block : blocks) room += block.items.capacity();
        return room;
    }

    T Get(std::size_t i) const {
        const std::size_t b = BlockOf(i);
        const Block& block = blocks[b];
        return block.items.empty() ? fill : block.items[i - starts[b]];
    }
    void Set(std::size_t i, T value) {
        const std::size_t b = BlockOf(i);
        Block& block = blocks[b];
        if (block.items.empty()) {
            if (value == fill) return;
            block.items.assign(block.size, fill);
        }
        block.items[i - starts[b]] = value;
    }

    // `count` entries of the fill before entry `at` (at == size(): at the end).
    void Insert(std::size_t at, std::size_t count) {
        assert(at <= length);
        if (count == 0) return;
        if (blocks.empty() || at == length) {
            AppendFill(count);
            return;
        }
        std::size_t b = BlockOf(at);
        const std::size_t offset = at - starts[b];
        if (count <= BlockSize) {
            Block& block = blocks[b];
            if (!block.items.empty())
                block.items.insert(block.items.begin() + std::ptrdiff_t(offset), count, fill);
            block.size += count;
            length += count;
            if (block.size > 2 * BlockSize)
                Split(b);
            else
                Renumber(b + 1);
            return;
        }
        // Many entries: the block is cut where they go, and they come as blocks of the
        // fill between its two parts.
        if (offset > 0) {
            Block right = CutAfter(blocks[b], offset);
            blocks.insert(blocks.begin() + std::ptrdiff_t(b + 1), std::move(right));
            ++b;
        }
        std::vector<Block> added;
        for (std::size_t left = count; left > 0;) {
            const std::size_t n = std::min(left, BlockSize);
            added.push_back(Block{n, {}});
            left -= n;
        }
        blocks.insert(blocks.begin() + std::ptrdiff_t(b), std::make_move_iterator(added.begin()),
                      std::make_move_iterator(added.end()));
        length += count;
        starts.resize(blocks.size());
        Renumber(b);
        starts.Remember(b);
    }

    // Removes entries [at, at + count).
    void Erase(std::size_t at, std::size_t count) {
        assert(at + count <= length);
        if (count == 0) return;
        std::size_t b = BlockOf(at);
        const std::size_t first = b;
        std::size_t offset = at - starts[b];
        for (std::size_t left = count; left > 0; ++b, offset = 0) {
            Block& block = blocks[b];
            const std::size_t n = std::min(left, block.size - offset);
            if (!block.items.empty())
                block.items.erase(block.items.begin() + std::ptrdiff_t(offset),
                                  block.items.begin() + std::ptrdiff_t(offset + n));
            block.size -= n;
            left -= n;
        }
        length -= count;
        // Blocks emptied go; a block left small joins its neighbour when both fit in one.
        std::size_t keep = first;
        for (std::size_t i = first; i < b; ++i) {
            if (blocks[i].size == 0) continue;
            if (keep != i) blocks[keep] = std::move(blocks[i]);
            ++keep;
        }
        blocks.erase(blocks.begin() + std::ptrdiff_t(keep), blocks.begin() + std::ptrdiff_t(b));
        starts.resize(blocks.size());
        const std::size_t at0 = std::min(first, blocks.empty() ? 0 : blocks.size() - 1);
        if (!blocks.empty() && at0 + 1 < blocks.size() &&
            blocks[at0].size + blocks[at0 + 1].size <= BlockSize) {
            Join(at0);
            starts.pop_back();
        }
        Renumber(at0);
        starts.Remember(0);
    }

    // Makes the array `count` long: new entries are the fill, entries beyond are dropped.
    void Resize(std::size_t count) {
        if (count < length)
            Erase(count, length - count);
        else
            AppendFill(count - length);
    }
    // `count` entries, all of the fill.
    void Assign(std::size_t count) {
        Clear();
        AppendFill(count);
    }
    // Entries [first, last) hold the fill again; blocks wholly in the range give their
    // memory back.
    void Reset(std::size_t first, std::size_t last) {
        assert(first <= last && last <= length);
        if (first == last) return;
        for (std::size_t b = starts.Find(first); b < blocks.size() && starts[b] < last; ++b) {
            Block& block = blocks[b];
            if (block.items.empty()) continue;
            const std::size_t from = std::max(first, starts[b]) - starts[b];
            const std::size_t to = std::min(last, starts[b] + block.size) - starts[b];
            if (from == 0 && to == block.size)
                std::vector<T>().swap(block.items);
            else
                std::fill(block.items.begin() + std::ptrdiff_t(from),
                          block.items.begin() + std::ptrdiff_t(to), fill);
        }
    }
    void Clear() {
        blocks.clear();
        starts.Clear();
        length = 0;
    }
    // Gives the memory back.
    void Release() {
        Clear();
        std::vector<Block>().swap(blocks);
        starts.Release();
    }

private:
    struct Block {
        std::size_t size = 0;
        std::vector<T> items;  // empty: every entry is the fill; else `size` entries
    };

    std::size_t BlockOf(std::size_t i) const {
        assert(i < length);
        return starts.Of(i, [this](std::size_t b) { return blocks[b].size; });
    }

    void Renumber(std::size_t from) {
        starts.Renumber(from, [this](std::size_t b) { return blocks[b].size; });
    }

    void AppendFill(std::size_t count) {
        if (count == 0) return;
        if (!blocks.empty() && blocks.back().items.empty() && blocks.back().size < BlockSize) {
            const std::size_t n = std::min(count, BlockSize - blocks.back().size);
            blocks.back().size += n;
            length += n;
            count -= n;
        }
        for (; count > 0;) {
            const std::size_t n = std::min(count, BlockSize);
            starts.push_back(length);
            blocks.push_back(Block{n, {}});
            length += n;
            count -= n;
        }
    }

    // Takes the entries from `offset` on out of `block` into a block of their own.
    Block CutAfter(Block& block, std::size_t offset) {
        Block right{block.size - offset, {}};
        if (!block.items.empty()) {
            right.items.assign(block.items.begin() + std::ptrdiff_t(offset), block.items.end());
            block.items.resize(offset);
        }
        block.size = offset;
        return right;
    }

    // A block grown past twice the size is cut into blocks of the size.
    void Split(std::size_t b) {
        std::vector<Block> pieces;
        Block rest = std::move(blocks[b]);
        while (rest.size > BlockSize) {
            Block tail = CutAfter(rest, BlockSize);
            pieces.push_back(std::move(rest));
            rest = std::move(tail);
        }
        pieces.push_back(std::move(rest));
        blocks.erase(blocks.begin() + std::ptrdiff_t(b));
        blocks.insert(blocks.begin() + std::ptrdiff_t(b), std::make_move_iterator(pieces.begin()),
                      std::make_move_iterator(pieces.end()));
        starts.resize(blocks.size());
        Renumber(b);
        starts.Remember(b);
    }

    // Block b + 1 joins block b.
    void Join(std::size_t b) {
        Block& into = blocks[b];
        Block& next = blocks[b + 1];
        if (!into.items.empty() || !next.items.empty()) {
            if (into.items.empty()) into.items.assign(into.size, fill);
            if (next.items.empty())
                into.items.insert(into.items.end(), next.size, fill);
            else
                into.items.insert(into.items.end(), next.items.begin(), next.items.end());
        }
        into.size += next.size;
        blocks.erase(blocks.begin() + std::ptrdiff_t(b + 1));
    }

    T fill;
    std::vector<Block> blocks;
    BlockStarts starts;
    std::size_t length = 0;
};
