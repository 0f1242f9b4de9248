#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

// An array with a gap at the last place changed: inserting or removing entries there
// moves only the entries between the old gap and the new place, not everything behind
// it, so lines added one after another in the middle of a file of a million lines cost
// the same as at its end. Reading an entry stays one comparison and one load.
//
// For plain values only (they are moved with memmove).
template <typename T>
class SplitVector {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    SplitVector() = default;
    SplitVector(const SplitVector&) = delete;
    SplitVector& operator=(const SplitVector&) = delete;
    SplitVector(SplitVector&& other) noexcept { Swap(other); }
    SplitVector& operator=(SplitVector&& other) noexcept {
        SplitVector moved(std::move(other));
        Swap(moved);
        return *this;
    }

    std::size_t size() const { return length; }
    bool empty() const { return length == 0; }
    std::size_t capacity() const { return room; }

    T& operator[](std::size_t i) {
        assert(i < length);
        return body[i < gapStart ? i : i + GapLength()];
    }
    const T& operator[](std::size_t i) const {
        assert(i < length);
        return body[i < gapStart ? i : i + GapLength()];
    }
    T& back() { return (*this)[length - 1]; }
    const T& back() const { return (*this)[length - 1]; }

    // `count` copies of `value` before entry `at` (at == size(): at the end).
    void Insert(std::size_t at, std::size_t count, const T& value) {
        assert(at <= length);
        if (count == 0) return;
        MakeGap(at, count);
        std::fill_n(body.get() + gapStart, count, value);
        gapStart += count;
        length += count;
    }
    void Insert(std::size_t at, const T& value) { Insert(at, 1, value); }
    void push_back(const T& value) { Insert(length, 1, value); }

    // Removes entries [at, at + count).
    void Erase(std::size_t at, std::size_t count) {
        assert(at + count <= length);
        if (count == 0) return;
        MoveGap(at);
        length -= count;  // the removed entries join the gap behind it
    }

    // Makes the array `count` long: new entries are `value`, entries beyond are dropped.
    void Resize(std::size_t count, const T& value) {
        if (count < length)
            Erase(count, length - count);
        else
            Insert(length, count - length, value);
    }
    // `count` copies of `value`, with room for some more behind them.
    void Assign(std::size_t count, const T& value) {
        Clear();
        Reserve(count + Slack(count));
        Insert(0, count, value);
    }
    void Clear() { length = gapStart = 0; }
    // Gives the memory back.
    void Release() { SplitVector().Swap(*this); }

    // Room for `count` entries in all; the gap goes to the end.
    void Reserve(std::size_t count) {
        if (count <= room) return;
        MoveGap(length);
        std::unique_ptr<T[]> grown(new T[count]);
        if (length > 0) std::memcpy(grown.get(), body.get(), length * sizeof(T));
        body = std::move(grown);
        room = count;
    }

    // Room for `count` entries in all (at least size()): gives back memory the array no
    // longer needs. The gap goes to the end.
    void ShrinkTo(std::size_t count) {
        count = std::max(count, length);
        if (count >= room) return;
        MoveGap(length);
        std::unique_ptr<T[]> smaller(new T[count]);
        if (length > 0) std::memcpy(smaller.get(), body.get(), length * sizeof(T));
        body = std::move(smaller);
        room = count;
    }

    // Calls f(entry&) for entries [first, last) in order, reading each part of the array
    // straight through.
    template <typename F>
    void ForRange(std::size_t first, std::size_t last, F&& f) {
        assert(first <= last && last <= length);
        for (std::size_t i = first; i < std::min(last, gapStart); ++i) f(body[i]);
        const std::size_t gap = GapLength();
        for (std::size_t i = std::max(first, gapStart); i < last; ++i) f(body[i + gap]);
    }
    template <typename F>
    void ForRange(std::size_t first, std::size_t last, F&& f) const {
        assert(first <= last && last <= length);
        for (std::size_t i = first; i < std::min(last, gapStart); ++i) f(std::as_const(body[i]));
        const std::size_t gap = GapLength();
        for (std::size_t i = std::max(first, gapStart); i < last; ++i)
            f(std::as_const(body[i + gap]));
    }

private:
    std::size_t GapLength() const { return room - length; }

    // The growth that keeps inserts cheap on average without doubling a huge array.
    static std::size_t Slack(std::size_t count) { return std::max<std::size_t>(count / 8, 256); }

    void MoveGap(std::size_t at) {
        if (at == gapStart) return;
        const std::size_t gap = GapLength();
        if (gap > 0) {
            if (at < gapStart)
                std::memmove(body.get() + at + gap, body.get() + at, (gapStart - at) * sizeof(T));
            else
                std::memmove(body.get() + gapStart, body.get() + gapStart + gap,
                             (at - gapStart) * sizeof(T));
        }
        gapStart = at;
    }

    void MakeGap(std::size_t at, std::size_t count) {
        if (GapLength() < count) Reserve(length + count + Slack(length + count));
        MoveGap(at);
    }

    void Swap(SplitVector& other) noexcept {
        std::swap(body, other.body);
        std::swap(length, other.length);
        std::swap(room, other.room);
        std::swap(gapStart, other.gapStart);
    }

    std::unique_ptr<T[]> body;
    std::size_t length = 0;
    std::size_t room = 0;
    std::size_t gapStart = 0;
};
