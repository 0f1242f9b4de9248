#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A fast 64-bit checksum of a file's contents, fed in pieces of any size: the same bytes
// give the same value however they are cut. It tells whether a file still holds what was
// read or written, cheaply enough to take on every read of a 100 MB file; it is not a
// defence against anyone crafting a collision.
class ContentHash {
public:
    void Add(std::string_view bytes);
    std::uint64_t Value() const;
    void Reset() { *this = ContentHash(); }

    static std::uint64_t Of(std::string_view bytes) {
        ContentHash hash;
        hash.Add(bytes);
        return hash.Value();
    }

private:
    void Stripe(const unsigned char* p);

    std::uint64_t lanes[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                              0x85EBCA77C2B2AE63ull};
    std::uint64_t total = 0;
    unsigned char held[32] = {};
    std::size_t heldCount = 0;
};
