#pragma once

#include <cstdint>
#include <vector>

#include "editor/view/line_coloring.h"

struct TextBlock;
class SyntaxSettings;

// The parse state carried from the end of one line to the start of the next (the
// line's cookie). 0 is the state at the start of a document.
enum HtmlParseState : std::uint32_t {
    HC_COMMENT = 0x01,  // inside <!-- ... not yet closed
    HC_TAG = 0x02,      // after < or {, before the matching > or }
    HC_STRING = 0x08,   // inside a double-quoted string
    // The contents of <style> and <script>, coloured as CSS and JavaScript.
    HC_IN_STYLE = 0x10,         // after <style, up to </style
    HC_IN_SCRIPT = 0x20,        // after <script, up to </script
    HC_START_TAG = 0x40,        // ... still in its start tag, before the contents
    HC_INNER_COMMENT = 0x80,    // inside /* ... not yet closed
    HC_INNER_SQUOTE = 0x100,    // inside '... continued by a backslash at the line's end
    HC_INNER_DQUOTE = 0x200,    // inside "... likewise
    HC_INNER_TEMPLATE = 0x400,  // inside a JavaScript `...
    HC_CSS_BLOCK = 0x800,       // inside { } of a style sheet
};

// The bits of the HTML outside those two elements.
constexpr std::uint32_t kPlainHtmlStateMask = HC_COMMENT | HC_TAG | HC_STRING;
constexpr std::uint32_t kInnerStateMask = HC_IN_STYLE | HC_IN_SCRIPT | HC_START_TAG |
                                          HC_INNER_COMMENT | HC_INNER_SQUOTE | HC_INNER_DQUOTE |
                                          HC_INNER_TEMPLATE | HC_CSS_BLOCK;

// Every cookie the parser returns is its working state masked with this; other bits
// that come in are dropped on the way out.
constexpr std::uint32_t kHtmlStateMask = kPlainHtmlStateMask | kInnerStateMask;

// Colours one line of HTML. `cookie` is the state at the end of the previous line; the
// result is the state at the end of this one.
//
// With `blocks`, the caller gives room for 3 blocks per character; the runs are stored
// in non-decreasing `startChar` order and `count` receives their number. The slots are
// CI_NORMALTEXT, CI_TAG, CI_COMMENT, CI_STRING and CI_TAGPARAMETER. Known tag names
// come from `settings.IsTag`, read at every call.
//
// Without `blocks` only the cookie is computed (see HtmlLineEndCookie) and `count` is
// left alone. Nothing is allocated either way.
//
// With `styleAndScript`, the contents of <style> and <script> are coloured as CSS and
// JavaScript (comments, strings, numbers, keywords and property names as CI_TAG, at-rules
// as CI_PREPROCESSOR); without, they are HTML like the rest and the bits of
// kInnerStateMask are neither read nor returned.
std::uint32_t ColorizeHtmlLine(std::uint32_t cookie, const char* text, int length,
                               TextBlock* blocks, int& count, const SyntaxSettings& settings,
                               bool styleAndScript = true);

// What is remembered of one long line between drawing calls: the drawing state at
// points along it, and at its end. A window far into the line, or the end state after an
// edit, is then found from a point nearby instead of from the line's start. It stands for
// one line's text and the cookie it began with; tell it of every edit of the line.
class HtmlLineMemo {
public:
    void Clear();
    // `removed` characters at `at` were replaced by `inserted` others.
    void Edited(int at, int removed, int inserted);
    // Whether the record was made for a line starting with `cookie`.
    bool StartsFrom(std::uint32_t cookie) const;

    // The parser's record. A point is the packed state before text[pos], which lies
    // outside every tag; on a line that holds or may open a <style> or <script>, it is
    // the whole state there, as the parser's pass for such lines keeps it. Scans note one
    // every `pointSpacing` characters or so, and a window's start is noted unless a point
    // lies within pointSpacing / 64 before it.
    static constexpr int kPointSpacing = 16 * 1024;
    int pointSpacing = kPointSpacing;  // kept by Clear; tests make it small
    struct Point {
        int pos;
        int state;
    };
    std::vector<Point> points;  // ascending
    // The start state they were found from, packed or (for the lines above) whole and
    // marked as such; -1: none.
    int cookie = -1;
    // Points at or after this are from before the last edit and not yet confirmed: each
    // holds, with every later point and the end state, if the state found at it is the
    // one it records. A scan that starts past one cannot check it, so drops it. -1 when
    // none.
    int unconfirmedFrom = -1;
    int endState = -1;  // as the points' states; -1 when unknown

    // Where a drawing call that had to begin far before its window (in a tag opened far
    // back, where no point can lie) reached the window: all the drawing pass needs to go
    // on from there, for the next window at or after it. Each is for the line's exact
    // start cookie and holds while no edit comes before it.
    struct Resume {
        int pos;
        std::uint32_t state;   // the drawing state before text[pos]
        int runStart;          // the last run stored then, in effect at pos
        int slot;              // ... and its colour
        int wordStart;         // the word still open, or -1
        std::uint32_t cookie;  // the start cookie it was found from
        std::uint64_t names;   // a print of the known tag names it was found with
    };
    static constexpr std::size_t kMostResumes = 4;
    std::vector<Resume> resumes;
    // Whether the line may open a <style> or <script>: 1 yes, 0 no, -1 not yet looked.
    int opensInner = -1;
    int openingAt = -1;  // with 1: where it may
    // With 0: the stretch an edit changed since, to be looked at, or lookFrom -1.
    int lookFrom = -1;
    int lookTo = -1;
};

// A drawing call for a window onto a long line: the same cookie as ColorizeHtmlLine,
// and runs that give every character in [begin, end) the colour that call gives it.
// Runs outside the span may be left out; the work done outside it does not depend on
// the number of tags there. With `memo` (kept by the caller for this line), the parts
// outside the span are found from the nearest remembered point. Without `wantCookie`
// the result is meaningless and the line's end may not be looked at.
std::uint32_t ColorizeHtmlSpan(std::uint32_t cookie, const char* text, int length,
                               TextBlock* blocks, int& count, const SyntaxSettings& settings,
                               int begin, int end, HtmlLineMemo* memo = nullptr,
                               bool wantCookie = true, bool styleAndScript = true);

// The cookie-only pass: the cookie a drawing call would return as far as comments and
// strings go. Tags are not examined, so HC_TAG passes through from `cookie` and is
// cleared only when a comment opens. This is what fills the cookie cache for lines that
// are not drawn, so it skips from one relevant byte to the next.
// Lines in or opening a <style> or <script> have their whole state followed instead.
std::uint32_t HtmlLineEndCookie(std::uint32_t cookie, const char* text, int length,
                                bool styleAndScript = true);

// HtmlLineEndCookie over consecutive lines, each from the cookie of the one before (the
// first from `cookie`): out[k] for lines[k]. A line outside a comment with no '!' in it
// cannot open one, so only the parity of its double quotes matters; those lines are
// read sixteen bytes at a time (32 or 64 where the processor can), the others go through
// HtmlLineEndCookie. With `styleAndScript`, so do the lines within a <style> or <script>
// and those holding "<sc" or "<st" in any case, looked for in the same reading.
void HtmlLineEndCookies(std::uint32_t cookie, const LineRef* lines, int count, std::uint32_t* out,
                        bool styleAndScript = true);

// For tests: the widest reading the pass over many lines may use, in bits (512, 256 or
// 128); by default the widest the processor has.
void LimitHtmlCookiePassReading(int bits);
