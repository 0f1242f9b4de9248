#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Where each block of an array kept in blocks starts: the index of its first entry. An
// entry is found in the block of the last lookup (the usual case: reads walk nearby
// entries), or else by a binary search over the blocks' first indexes.
class BlockStarts {
public:
    std::size_t size() const { return first.size(); }
    std::size_t operator[](std::size_t b) const { return first[b]; }

    // The block of entry `i`; `sizeOf(b)` gives the number of entries of block b.
    template <typename SizeOf>
    std::size_t Of(std::size_t i, SizeOf&& sizeOf) const {
        if (cached < first.size() && i - first[cached] < sizeOf(cached)) return cached;
        cached = Find(i);
        return cached;
    }
    // Without the lookup cache, so that walks of an array left unchanged meanwhile may run
    // on several threads at once.
    std::size_t Find(std::size_t i) const {
        const auto it = std::upper_bound(first.begin(), first.end(), i);
        return std::size_t(it - first.begin()) - 1;
    }
    // The first indexes of blocks [from, end) follow from the block before each.
    template <typename SizeOf>
    void Renumber(std::size_t from, SizeOf&& sizeOf) {
        for (std::size_t b = std::max<std::size_t>(from, 1); b < first.size(); ++b)
            first[b] = first[b - 1] + sizeOf(b - 1);
        if (!first.empty()) first[0] = 0;
    }

    void push_back(std::size_t start) { first.push_back(start); }
    void pop_back() { first.pop_back(); }
    void resize(std::size_t blocks) { first.resize(blocks); }
    // The next lookup starts from block `b`.
    void Remember(std::size_t b) { cached = b; }
    void Clear() {
        first.clear();
        cached = 0;
    }
    void Release() {
        Clear();
        std::vector<std::size_t>().swap(first);
    }

private:
    std::vector<std::size_t> first;
    mutable std::size_t cached = 0;  // the block of the last lookup
};
