#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "editor/text/block_starts.h"

// An array kept in blocks of a few thousand entries: inserting or removing entries moves
// only the rest of one block and renumbers the blocks after it, so a line added anywhere
// in a file of millions of lines costs the same as at its end, however far it is from the
// last change. An entry is found in the block of the last lookup (the usual case: reads
// walk nearby lines), or else by a binary search over the blocks' first indexes.
//
// For plain values only.
template <typename T, std::size_t BlockSize = 4096>
class BlockedVector {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(BlockSize >= 2);

public:
    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    // Entries the blocks hold room for.
    std::size_t capacity() const {
        std::size_t room = 0;
        for (const Block& block : blocks) room += block.capacity();
        return room;
    }

    T& operator[](std::size_t i) {
        const std::size_t b = BlockOf(i);
        return blocks[b][i - starts[b]];
    }
    const T& operator[](std::size_t i) const {
        const std::size_t b = BlockOf(i);
        return blocks[b][i - starts[b]];
    }
    T& back() { return blocks.back().back(); }
    const T& back() const { return blocks.back().back(); }

    // `count` copies of `value` before entry `at` (at == size(): at the end).
    void Insert(std::size_t at, std::size_t count, const T& value) {
        assert(at <= length);
        if (count == 0) return;
        if (blocks.empty()) {
            blocks.emplace_back();
            blocks.back().reserve(BlockSize);
            starts.push_back(0);
        }
        const std::size_t b = at == length ? blocks.size() - 1 : BlockOf(at);
        Block& block = blocks[b];
        block.insert(block.begin() + std::ptrdiff_t(at - starts[b]), count, value);
        length += count;
        if (block.size() > 2 * BlockSize)
            Split(b);
        else
            Renumber(b + 1);
    }
    void Insert(std::size_t at, const T& value) { Insert(at, 1, value); }
    void push_back(const T& value) {
        // Filling a new block at the end leaves the ones before it full.
        if (blocks.empty() || blocks.back().size() >= BlockSize) {
            starts.push_back(length);
            blocks.emplace_back();
            blocks.back().reserve(BlockSize);
        }
        blocks.back().push_back(value);
        ++length;
    }

    // Moves the entries of `other` after these, block by block.
    void Append(BlockedVector&& other) {
        for (Block& block : other.blocks) {
            if (block.empty()) continue;
            starts.push_back(length);
            length += block.size();
            blocks.push_back(std::move(block));
        }
        other.Clear();
    }

    // Removes entries [at, at + count).
    void Erase(std::size_t at, std::size_t count) {
        assert(at + count <= length);
        if (count == 0) return;
        std::size_t b = BlockOf(at);
        const std::size_t first = b;
        std::size_t offset = at - starts[b];
        std::size_t left = count;
        while (left > 0) {
            Block& block = blocks[b];
            const std::size_t n = std::min(left, block.size() - offset);
            block.erase(block.begin() + std::ptrdiff_t(offset),
                        block.begin() + std::ptrdiff_t(offset + n));
            left -= n;
            offset = 0;
            ++b;
        }
        length -= count;
        // Blocks emptied go; a block left small joins its neighbour when both fit in one.
        std::size_t keep = first;
        for (std::size_t i = first; i < b; ++i) {
            if (blocks[i].empty()) continue;
            if (keep != i) blocks[keep] = std::move(blocks[i]);
            ++keep;
        }
        blocks.erase(blocks.begin() + std::ptrdiff_t(keep), blocks.begin() + std::ptrdiff_t(b));
        starts.resize(blocks.size());
        const std::size_t at0 = std::min(first, blocks.empty() ? 0 : blocks.size() - 1);
        if (!blocks.empty() && at0 + 1 < blocks.size() &&
            blocks[at0].size() + blocks[at0 + 1].size() <= BlockSize) {
            Block& into = blocks[at0];
            into.insert(into.end(), blocks[at0 + 1].begin(), blocks[at0 + 1].end());
            blocks.erase(blocks.begin() + std::ptrdiff_t(at0 + 1));
            starts.pop_back();
        }
        Renumber(at0);
        starts.Remember(0);
    }

    // Makes the array `count` long: new entries are `value`, entries beyond are dropped.
    void Resize(std::size_t count, const T& value) {
        if (count < length)
            Erase(count, length - count);
        else
            for (std::size_t added = length; added < count; added += BlockSize)
                AppendBlock(std::min(BlockSize, count - added), value);
    }
    void Assign(std::size_t count, const T& value) {
        Clear();
        Resize(count, value);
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
    // Blocks take the room they need as they fill: nothing to reserve or give back.
    void Reserve(std::size_t) {}
    void ShrinkTo(std::size_t) {}

    // Calls f(entry&) for entries [first, last) in order, block by block. Walks of a vector
    // that nothing changes meanwhile may run on several threads at once (over entries
    // apart, for those that write).
    template <typename F>
    void ForRange(std::size_t first, std::size_t last, F&& f) {
        Walk(*this, first, last, f);
    }
    template <typename F>
    void ForRange(std::size_t first, std::size_t last, F&& f) const {
        Walk(*this, first, last, f);
    }

    // Calls f(entry) for entries from `first` on, in order, until `last` or until f returns
    // false (that entry not counted); returns the count of entries f took.
    template <typename F>
    std::size_t ForRangeWhile(std::size_t first, std::size_t last, F&& f) const {
        assert(first <= last && last <= length);
        if (first == last) return 0;
        std::size_t b = starts.Find(first);
        std::size_t offset = first - starts[b];
        std::size_t taken = 0;
        for (std::size_t left = last - first; left > 0; ++b, offset = 0) {
            const Block& block = blocks[b];
            const std::size_t n = std::min(left, block.size() - offset);
            for (std::size_t k = 0; k < n; ++k, ++taken)
                if (!f(block[offset + k])) return taken;
            left -= n;
        }
        return taken;
    }

private:
    using Block = std::vector<T>;

    std::size_t BlockOf(std::size_t i) const {
        assert(i < length);
        return starts.Of(i, [this](std::size_t b) { return blocks[b].size(); });
    }

    void Renumber(std::size_t from) {
        starts.Renumber(from, [this](std::size_t b) { return blocks[b].size(); });
    }

    // A block grown past twice the size is cut into blocks of the size.
    void Split(std::size_t b) {
        Block whole = std::move(blocks[b]);
        std::vector<Block> pieces;
        for (std::size_t from = 0; from < whole.size(); from += BlockSize) {
            const std::size_t n = std::min(BlockSize, whole.size() - from);
            Block piece;
            piece.reserve(BlockSize);
            piece.assign(whole.begin() + std::ptrdiff_t(from),
                         whole.begin() + std::ptrdiff_t(from + n));
            pieces.push_back(std::move(piece));
        }
        blocks.erase(blocks.begin() + std::ptrdiff_t(b));
        blocks.insert(blocks.begin() + std::ptrdiff_t(b), std::make_move_iterator(pieces.begin()),
                      std::make_move_iterator(pieces.end()));
        starts.resize(blocks.size());
        Renumber(b);
        starts.Remember(b);
    }

    void AppendBlock(std::size_t count, const T& value) {
        if (!blocks.empty() && blocks.back().size() + count <= BlockSize) {
            blocks.back().insert(blocks.back().end(), count, value);
        } else {
            starts.push_back(length);
            blocks.emplace_back();
            blocks.back().reserve(BlockSize);
            blocks.back().assign(count, value);
        }
        length += count;
    }

    template <typename Self, typename F>
    static void Walk(Self& self, std::size_t first, std::size_t last, F& f) {
        assert(first <= last && last <= self.length);
        if (first == last) return;
        // A walk finds its first block without the lookup cache, so that walks of a vector
        // left unchanged meanwhile may run on several threads at once.
        std::size_t b = self.starts.Find(first);
        std::size_t offset = first - self.starts[b];
        for (std::size_t left = last - first; left > 0; ++b, offset = 0) {
            auto& block = self.blocks[b];
            const std::size_t n = std::min(left, block.size() - offset);
            for (std::size_t k = 0; k < n; ++k) f(block[offset + k]);
            left -= n;
        }
    }

    std::vector<Block> blocks;
    BlockStarts starts;
    std::size_t length = 0;
};
