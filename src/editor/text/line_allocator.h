#pragma once

#include <cstddef>
#include <vector>

// Hands out the text blocks of buffer lines. Small blocks are cut from large chunks
// and recycled through one free list per 16-byte size class, so loading a file with
// millions of lines costs a few large allocations instead of one per line. Blocks
// above kLargestChunked bytes go straight to malloc.
class LineAllocator {
public:
    static constexpr int kGranule = 16;
    static constexpr int kLargestChunked = 4096;

    LineAllocator() = default;
    ~LineAllocator();
    LineAllocator(const LineAllocator&) = delete;
    LineAllocator& operator=(const LineAllocator&) = delete;

    // `capacity` is a positive multiple of kGranule; the block is 16-byte aligned.
    char* Allocate(int capacity);
    // `capacity` must be the one the block was allocated with.
    void Free(char* block, int capacity);
    // A block of `newCapacity` holding the first `used` bytes of `block` (of
    // `oldCapacity`), which is freed. Large blocks are resized in place where the system
    // can, so a long line that grows is not copied each time.
    char* Grow(char* block, int oldCapacity, int newCapacity, int used);
    // Releases every chunk at once. Blocks for which IsLarge() holds are not tracked
    // and must be freed one by one beforehand; all other blocks become invalid.
    void ReleaseAll();

    static bool IsLarge(int capacity) { return capacity > kLargestChunked; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    void NewChunk(std::size_t minimum);
    void PushFree(char* block, int capacity);

    std::vector<char*> chunks;
    char* bump = nullptr;     // next free byte of the newest chunk
    char* bumpEnd = nullptr;  // end of the newest chunk
    std::size_t nextChunkSize = 64 * 1024;
    FreeBlock* freeLists[kLargestChunked / kGranule + 1] = {};
};
