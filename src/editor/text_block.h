#pragma once

// One colour run of a line: it starts at `startChar` and reaches the next run's start
// (the last run reaches the end of the line). `colorIndex` is a colour slot.
struct TextBlock {
    int startChar = 0;
    int colorIndex = 0;
};
