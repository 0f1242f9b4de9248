#include "editor/split_vector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<int> Contents(const SplitVector<int>& v) {
    std::vector<int> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(v[i]);
    return out;
}

// Inserts and removals at places that jump about and at places next to each other, as
// typing Enter here and there does, checked against a plain vector after every step.
TEST(SplitVector, FollowsAPlainVectorThroughInsertsAndRemovals) {
    std::mt19937 random(7);
    SplitVector<int> split;
    std::vector<int> plain;
    int next = 0;
    std::size_t at = 0;
    for (int step = 0; step < 3000; ++step) {
        // Mostly near the last place, sometimes anywhere.
        if (random() % 4 == 0 || at > plain.size()) at = random() % (plain.size() + 1);
        if (random() % 3 != 0) {
            std::size_t count = random() % 5 == 0 ? random() % 400 : 1;
            split.Insert(at, count, next);
            plain.insert(plain.begin() + std::ptrdiff_t(at), count, next);
            ++next;
            at += count;
        } else if (!plain.empty()) {
            at = std::min(at, plain.size() - 1);
            std::size_t count = std::min<std::size_t>(plain.size() - at, 1 + random() % 30);
            split.Erase(at, count);
            plain.erase(plain.begin() + std::ptrdiff_t(at),
                        plain.begin() + std::ptrdiff_t(at + count));
        }
        ASSERT_EQ(split.size(), plain.size()) << "step " << step;
        if (step % 50 == 0) {
            ASSERT_EQ(Contents(split), plain) << "step " << step;
        }
    }
    EXPECT_EQ(Contents(split), plain);

    std::vector<int> walked;
    split.ForRange(plain.size() / 3, plain.size(), [&](int& v) { walked.push_back(v); });
    EXPECT_EQ(walked,
              std::vector<int>(plain.begin() + std::ptrdiff_t(plain.size() / 3), plain.end()));
}

TEST(SplitVector, ResizeAssignAndWritesThroughTheGap) {
    SplitVector<int> v;
    v.Assign(5, -1);
    v.Insert(2, 7);  // the gap now stands after entry 2
    v[4] = 9;        // an entry behind the gap
    EXPECT_EQ(Contents(v), (std::vector<int>{-1, -1, 7, -1, 9, -1}));
    v.Resize(3, 0);
    EXPECT_EQ(Contents(v), (std::vector<int>{-1, -1, 7}));
    v.Resize(5, 4);
    EXPECT_EQ(Contents(v), (std::vector<int>{-1, -1, 7, 4, 4}));
    v.Reserve(100);
    v.Insert(1, 3);  // the gap in the middle again
    v.ShrinkTo(2);   // never below the entries held
    EXPECT_EQ(v.capacity(), 6u);
    EXPECT_EQ(Contents(v), (std::vector<int>{-1, 3, -1, 7, 4, 4}));
    SplitVector<int> moved = std::move(v);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(moved.back(), 4);
    moved.Release();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.capacity(), 0u);
}

}  // namespace
