/*
 * Serves a small request from the free list of its size, or else by advancing `bump` through the
 * newest chunk. Freed small blocks go back to those lists and their memory stays here until
 * ReleaseAll, which the destructor runs too. Large blocks pass straight between the caller and
 * malloc. A block does not record its size, so the caller has to hand the right capacity back to
 * Free and Grow.
 */
#include "editor/text/line_allocator.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

// Under AddressSanitizer the unused parts of the chunks are poisoned, so that a write
// past a line's capacity is caught although the neighbouring bytes belong to us.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TV_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TV_POISON(p, n) ((void)(p), (void)(n))
#define TV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {
constexpr std::size_t kMaxChunkSize = 8 * 1024 * 1024;

[[maybe_unused]] bool IsCapacity(int capacity) {
    return capacity > 0 && capacity % LineAllocator::kGranule == 0;
}

void* CheckedMalloc(std::size_t size) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

LineAllocator::~LineAllocator() { ReleaseAll(); }

char* LineAllocator::Allocate(int capacity) {
    assert(IsCapacity(capacity));
    if (IsLarge(capacity)) return static_cast<char*>(CheckedMalloc(std::size_t(capacity)));

    // Capacity 48 uses list 3, and 4096 uses list 256, the last one.
    FreeBlock*& head = freeLists[capacity / kGranule];
    if (head) {
        char* block = reinterpret_cast<char*>(head);
        // The link lies in the block's own first bytes, poisoned while the block is free, so
        // access must be restored before `next` is read.
        TV_UNPOISON(block, capacity);
        head = head->next;
        return block;
    }
    // Before the first chunk both pointers are null and the room is 0, so the first request makes
    // a chunk.
    if (std::size_t(bumpEnd - bump) < std::size_t(capacity)) NewChunk(std::size_t(capacity));
    char* block = bump;
    bump += capacity;
    TV_UNPOISON(block, capacity);
    return block;
}

void LineAllocator::Free(char* block, int capacity) {
    if (!block) return;
    assert(IsCapacity(capacity));
    if (IsLarge(capacity)) {
        std::free(block);
        return;
    }
    PushFree(block, capacity);
}

char* LineAllocator::Grow(char* block, int oldCapacity, int newCapacity, int used) {
    assert(IsCapacity(newCapacity) && used >= 0 && used <= newCapacity);
    assert(block ? IsCapacity(oldCapacity) && used <= oldCapacity : used == 0);
    // realloc takes just what malloc returned, so both sizes must be large; a block cut from a
    // chunk has to be copied instead.
    if (block && IsLarge(oldCapacity) && IsLarge(newCapacity)) {
        void* grown = std::realloc(block, std::size_t(newCapacity));
        if (!grown) throw std::bad_alloc();
        return static_cast<char*>(grown);
    }
    char* fresh = Allocate(newCapacity);
    // The copy must precede Free, which writes a list link over the start of a small block.
    // Allocating first also leaves the old block intact if memory runs out.
    if (used > 0) std::memcpy(fresh, block, std::size_t(used));
    Free(block, oldCapacity);
    return fresh;
}

void LineAllocator::PushFree(char* block, int capacity) {
    // The end of a chunk arrives here still poisoned, and the link is about to be written into it.
    TV_UNPOISON(block, capacity);
    FreeBlock* node = reinterpret_cast<FreeBlock*>(block);
    node->next = freeLists[capacity / kGranule];
    freeLists[capacity / kGranule] = node;
    TV_POISON(block, capacity);
}

void LineAllocator::NewChunk(std::size_t minimum) {
    // The unused end of the current chunk is kept as a free block of its size.
    std::size_t rest = std::size_t(bumpEnd - bump);
    // Allocate calls this when a request of at most 4096 bytes does not fit, so the rest is
    // smaller than that and has a list. Chunk sizes and cuts are multiples of 16, so no odd bytes
    // are lost.
    if (rest >= std::size_t(kGranule)) PushFree(bump, int(rest));

    std::size_t size = nextChunkSize;
    while (size < minimum) size *= 2;
    // Seven doublings take the chunk size from 64 KB to 8 MB, where it stays.
    if (nextChunkSize < kMaxChunkSize) nextChunkSize *= 2;

    char* chunk = static_cast<char*>(CheckedMalloc(size));
    chunks.push_back(chunk);
    TV_POISON(chunk, size);
    bump = chunk;
    bumpEnd = chunk + size;
}

void LineAllocator::ReleaseAll() {
    for (char* chunk : chunks) std::free(chunk);
    chunks.clear();
    chunks.shrink_to_fit();
    bump = bumpEnd = nullptr;
    nextChunkSize = 64 * 1024;
    // The lists point into the chunks just freed; clearing them lets the allocator be used afresh.
    for (FreeBlock*& head : freeLists) head = nullptr;
}
