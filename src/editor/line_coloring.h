#pragma once

#include <cstdint>

#include "editor/text_block.h"

class CPositionUpdate;

// Characters [begin, end) of a line.
struct CharSpan {
    static constexpr int kWholeLine = 0x7FFFFFFF;
    int begin = 0;
    int end = kWholeLine;
};

// How the lines of a text are coloured: a line parser that carries its state from one
// line to the next in a 32-bit cookie. A view holds one; the parse state it yields is
// kept once per document (CDocumentColoring), whichever view asked for it.
class CLineColoring {
public:
    // One line to parse.
    struct Line {
        const char* text = nullptr;
        int length = 0;
        int index = 0;
        // While parsing for drawing, the characters the window can show: the runs outside
        // them may be left out, but not the cookie. The whole line at every other time.
        CharSpan shown;
        // While parsing for drawing, whether the cookie returned is used: not when the
        // line's cookie is already known from an earlier drawing.
        bool cookieWanted = true;
    };

    virtual ~CLineColoring() = default;

    // With `blocks` it appends colour runs (room: 3 per character) and leaves their
    // number in `count`; without, it only computes the cookie. Returns the cookie at the
    // end of the line; `cookie` is the one at the end of the line before.
    virtual std::uint32_t ColorizeLine(std::uint32_t cookie, const Line& line, TextBlock* blocks,
                                       int& count) = 0;

    // Whether `other` gives every line the same cookie as this one, so that views using
    // either may share one parse state of a text.
    virtual bool ParsesLike(const CLineColoring& other) const = 0;

    // The text changed (`adjust` for insertions and deletions, as the buffer hands it):
    // told once per change, before the parse state forgets anything and before any view
    // paints, so that what the parser remembers per line can follow the text.
    virtual void OnTextChanged(const CPositionUpdate* adjust, std::uint32_t flags, int line) {
        (void)adjust;
        (void)flags;
        (void)line;
    }
};
