/*
 * Drives a vector of tiny blocks and a std::vector through the same seeded random edits, so that a
 * difference in size or contents stops the run near the step that caused it. Entries are read back
 * one by one through the index operator and in bulk through ForRange. The fixed seed repeats the
 * same edits on the next run. A second test takes fixed values through filling, cutting, growing,
 * emptying and releasing.
 */
#include "editor/text/blocked_vector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Blocks of eight, so that every way of splitting, emptying and joining blocks is met.
using Small = BlockedVector<int, 8>;

std::vector<int> Contents(const Small& v) {
    std::vector<int> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(v[i]);
    return out;
}

// Inserts and removals near the last place and anywhere, one entry or many, checked
// against a plain vector after every step, with a walk over a range now and then.
TEST(BlockedVector, FollowsAPlainVectorThroughInsertsAndRemovals) {
    std::mt19937 random(7);
    Small blocked;
    std::vector<int> plain;
    int next = 0;
    std::size_t at = 0;
    for (int step = 0; step < 4000; ++step) {
        // An erase can leave `at` beyond the new end, so it is drawn again; `at` equal to the size
        // is allowed and means an append.
        if (random() % 4 == 0 || at > plain.size()) at = random() % (plain.size() + 1);
        const int action = int(random() % 10);
        if (action < 5) {
            // The long case draws 0 to 59 entries, so inserting nothing is met too.
            std::size_t count = random() % 5 == 0 ? random() % 60 : 1;
            blocked.Insert(at, count, next);
            plain.insert(plain.begin() + std::ptrdiff_t(at), count, next);
            ++next;
            at += count;
        } else if (action < 6) {
            blocked.push_back(next);
            plain.push_back(next++);
        } else if (!plain.empty()) {
            // The end is a valid place to insert but not to erase; stepping back keeps the count
            // at 1 or more.
            at = std::min(at, plain.size() - 1);
            std::size_t count = std::min<std::size_t>(plain.size() - at, 1 + random() % 30);
            blocked.Erase(at, count);
            plain.erase(plain.begin() + std::ptrdiff_t(at),
                        plain.begin() + std::ptrdiff_t(at + count));
        }
        ASSERT_EQ(blocked.size(), plain.size()) << "step " << step;
        if (step % 25 == 0) {
            ASSERT_EQ(Contents(blocked), plain) << "step " << step;
            // Written to both, and seen at once by the walk below, which starts a third of the way
            // in.
            if (!plain.empty()) blocked[plain.size() / 2] = plain[plain.size() / 2] = -next;
            std::vector<int> walked;
            const std::size_t from = plain.size() / 3;
            std::as_const(blocked).ForRange(from, plain.size(),
                                            [&](const int& v) { walked.push_back(v); });
            ASSERT_EQ(walked, std::vector<int>(plain.begin() + std::ptrdiff_t(from), plain.end()));
        }
    }
    EXPECT_EQ(Contents(blocked), plain);
}

TEST(BlockedVector, ResizeAssignAndRelease) {
    Small v;
    v.Assign(20, -1);
    v.Insert(9, 7);
    v[15] = 9;
    v.Resize(12, 0);
    // Twenty entries and the 7 make 21; the cut to 12 drops the 9 at index 15, and the fill of 0
    // goes unused.
    EXPECT_EQ(Contents(v), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1, -1, 7, -1, -1}));
    v.Resize(14, 4);
    EXPECT_EQ(v.back(), 4);
    EXPECT_EQ(v.size(), 14u);
    v.Erase(0, 14);
    EXPECT_TRUE(v.empty());
    v.Insert(0, 2, 5);  // usable again once emptied
    EXPECT_EQ(Contents(v), (std::vector<int>{5, 5}));
    v.Release();
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 0u);
}

}  // namespace
