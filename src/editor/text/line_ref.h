#pragma once

// The bytes of one line, as the buffer holds them (no break).
struct LineRef {
    const char* text = nullptr;
    int length = 0;
    // How many bytes from `text` on may be read (the line's block), at least `length`:
    // a parser may read whole blocks of bytes past the line's end and mask them off.
    int readable = 0;
};
