#include "editor/text/lazy_blocked_vector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Blocks of eight, so that every way of splitting, cutting, emptying and joining blocks,
// of the fill alone or with entries set, is met.
using Small = LazyBlockedVector<int, 8>;

std::vector<int> Contents(const Small& v) {
    std::vector<int> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(v.Get(i));
    return out;
}

// Inserts of one entry, a few and many blocks' worth, removals, sets, resets and
// resizes, near the last place and anywhere, checked against a plain vector.
TEST(LazyBlockedVector, FollowsAPlainVectorThroughEveryChange) {
    std::mt19937 random(11);
    Small lazy(-1);
    std::vector<int> plain;
    std::size_t at = 0;
    for (int step = 0; step < 6000; ++step) {
        if (random() % 4 == 0 || at > plain.size()) at = random() % (plain.size() + 1);
        const int action = int(random() % 12);
        if (action < 3) {
            const std::size_t count = random() % 5 == 0 ? random() % 70 : 1 + random() % 3;
            lazy.Insert(at, count);
            plain.insert(plain.begin() + std::ptrdiff_t(at), count, -1);
            at += count;
        } else if (action < 7) {
            if (plain.empty()) continue;
            const std::size_t i = std::min(at, plain.size() - 1);
            const int value = random() % 4 == 0 ? -1 : int(step);
            lazy.Set(i, value);
            plain[i] = value;
        } else if (action < 10) {
            if (plain.empty()) continue;
            at = std::min(at, plain.size() - 1);
            const std::size_t count = std::min<std::size_t>(plain.size() - at, 1 + random() % 30);
            lazy.Erase(at, count);
            plain.erase(plain.begin() + std::ptrdiff_t(at),
                        plain.begin() + std::ptrdiff_t(at + count));
        } else if (action < 11) {
            const std::size_t first = random() % (plain.size() + 1);
            const std::size_t last = first + random() % (plain.size() - first + 1);
            lazy.Reset(first, last);
            std::fill(plain.begin() + std::ptrdiff_t(first), plain.begin() + std::ptrdiff_t(last),
                      -1);
        } else {
            const std::size_t count =
                random() % 2 ? plain.size() + random() % 20 : random() % (plain.size() + 1);
            lazy.Resize(count);
            plain.resize(count, -1);
        }
        ASSERT_EQ(lazy.size(), plain.size()) << "step " << step;
        if (step % 20 == 0) {
            ASSERT_EQ(Contents(lazy), plain) << "step " << step;
        }
    }
    EXPECT_EQ(Contents(lazy), plain);
}

// The point of it: millions of entries of the fill take no memory, an entry set takes one
// block, and a reset of the whole gives it back.
TEST(LazyBlockedVector, OnlyBlocksWithEntriesSetTakeMemory) {
    LazyBlockedVector<int> v(-1);
    v.Assign(3'000'000);
    v.Insert(1'000'000, 2'000'000);
    EXPECT_EQ(v.size(), 5'000'000u);
    EXPECT_EQ(v.capacity(), 0u);
    v.Set(4'999'999, 7);
    v.Set(2'500'000, -1);  // the fill: nothing to keep
    EXPECT_EQ(v.Get(4'999'999), 7);
    EXPECT_EQ(v.Get(2'500'000), -1);
    EXPECT_GT(v.capacity(), 0u);
    EXPECT_LE(v.capacity(), 2u * 4096u);
    v.Insert(4'999'990, 10);  // moves the entry set
    EXPECT_EQ(v.Get(5'000'009), 7);
    v.Reset(0, v.size());
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.Get(5'000'009), -1);
    v.Release();
    EXPECT_TRUE(v.empty());
}

}  // namespace
