#pragma once

#include <cstdint>

#include "editor/text/line_ref.h"
#include "editor/view/text_block.h"

class CPositionUpdate;

// Characters [begin, end) of a line.
struct CharSpan {
    static constexpr int kWholeLine = 0x7FFFFFFF;
    int begin = 0;
    int end = kWholeLine;
};

// How the lines of a text are coloured: a line parser that carries its state from one
// line to the next in a cookie below 2^31 (the parse state keeps a mark of its own in the
// top bit). A view holds one; the parse state it yields is kept once per document
// (CDocumentColoring), whichever view asked for it.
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

    // The cookie-only pass over consecutive lines, `first` being the index of lines[0]:
    // out[k] is what ColorizeLine without blocks returns for lines[k], from the cookie
    // of the line before (lines[0] from `cookie`). One call for a batch of lines, so that
    // a parser can go through them at the speed of reading their bytes.
    virtual void EndCookies(std::uint32_t cookie, int first, const LineRef* lines, int count,
                            std::uint32_t* out) {
        int unused = 0;
        for (int k = 0; k < count; ++k) {
            Line line{lines[k].text, lines[k].length, first + k, CharSpan{}, true};
            cookie = out[k] = ColorizeLine(cookie, line, nullptr, unused);
        }
    }

    // Whether EndCookies keeps and changes nothing of its own, so that calls for lines
    // apart may run on several threads at once.
    virtual bool EndCookiesShareNothing() const { return false; }
    // A likely cookie at the end of a line far below one that ends in `cookie`: where the
    // later parts of a pass shared among threads start. A wrong guess costs time only.
    virtual std::uint32_t LikelyCookieBelow(std::uint32_t cookie) const {
        (void)cookie;
        return 0;
    }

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
