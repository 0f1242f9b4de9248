/*
 * Folds bytes into four running lanes, 32 at a time, and boils them down to 64 bits. Add mixes
 * whole stripes and holds the remainder for the next call. Value works on copies of that state, so
 * adding may go on afterwards.
 */
#include "files/content_hash.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t Word(const unsigned char* p) {
    // Copied because p may have any alignment; the result follows the machine's byte order.
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
    return Rotl(lane + word * kPrime2, 31) * kPrime1;
}
}  // namespace

void ContentHash::Stripe(const unsigned char* p) {
    // Four independent lanes keep the multiplier busy: several bytes a cycle.
    for (int i = 0; i < 4; ++i) lanes[i] = Mix(lanes[i], Word(p + 8 * i));
}

void ContentHash::Add(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    total += n;
    if (heldCount > 0) {
        const std::size_t take = std::min(n, sizeof held - heldCount);
        std::memcpy(held + heldCount, p, take);
        heldCount += take;
        p += take;
        n -= take;
        if (heldCount < sizeof held) return;
        Stripe(held);
        heldCount = 0;
    }
    for (; n >= 32; p += 32, n -= 32) Stripe(p);
    // Fewer than 32 bytes remain, so held is never full between calls: 40 bytes into an empty hash
    // mix one stripe and hold 8; 30 more complete the next with 24 and hold 6.
    std::memcpy(held, p, n);
    heldCount = n;
}

std::uint64_t ContentHash::Value() const {
    std::uint64_t h =
        Rotl(lanes[0], 1) + Rotl(lanes[1], 7) + Rotl(lanes[2], 12) + Rotl(lanes[3], 18);
    for (std::uint64_t lane : lanes) h = (h ^ Mix(0, lane)) * kPrime1 + kPrime3;
    h += total;
    // Held bytes have not reached the lanes, so they enter here, in order.
    for (std::size_t i = 0; i < heldCount; ++i) h = Rotl(h ^ (held[i] * kPrime3), 11) * kPrime1;
    // The shifts bring high bits down, which multiplication alone cannot do.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}
