#pragma once

#include <type_traits>

// One colour run of a line: it starts at `startChar` and reaches the next run's start
// (the last run reaches the end of the line). `colorIndex` is a colour slot.
// No member initialisers: the view hands the parser room for three blocks a character,
// and for a long line that room must stay untouched until the parser writes to it.
struct TextBlock {
    int startChar;
    int colorIndex;
};
static_assert(std::is_trivially_default_constructible_v<TextBlock>);
