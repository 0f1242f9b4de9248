#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "editor/view/line_coloring.h"
#include "html/html_parser.h"

class SyntaxSettings;

// The HTML colouring of a text: the HTML line parser, with what it found along long
// lines remembered so that an edit in one is not parsed from its start again. One
// instance serves every view of a document (through the document's parse state).
class CHtmlColoring final : public CLineColoring {
public:
    explicit CHtmlColoring(const SyntaxSettings& settings) : settings(settings) {}

    std::uint32_t ColorizeLine(std::uint32_t cookie, const Line& line, TextBlock* blocks,
                               int& count) override;
    void EndCookies(std::uint32_t cookie, int first, const LineRef* lines, int count,
                    std::uint32_t* out) override;
    // The cookie pass reads the lines only (the memos are for drawing).
    bool EndCookiesShareNothing() const override { return true; }
    // The cookie pass carries the tag state down until a comment opens; strings and
    // comments are mostly closed where a line ends.
    std::uint32_t LikelyCookieBelow(std::uint32_t cookie) const override;
    bool ParsesLike(const CLineColoring& other) const override;
    // Whether the contents of <style> and <script> are coloured as CSS and JavaScript
    // (on by default); off, they are coloured as HTML. The cookies of the lines already
    // coloured depend on it, so they must be found again after a change.
    void SetStyleAndScript(bool on) { styleAndScript = on; }
    bool StyleAndScript() const { return styleAndScript; }
    void OnTextChanged(const CPositionUpdate* adjust, std::uint32_t flags, int line) override;

    // Lines at least this long have what the parser found along them remembered.
    static constexpr int kMemoLineLength = 64 * 1024;
    // Beyond this many remembered lines, the memory starts afresh.
    static constexpr std::size_t kMaxMemos = 1024;

private:
    const SyntaxSettings& settings;
    bool styleAndScript = true;
    // By line: the memo for the state the line starts in last, and the one before. A
    // quote typed above flips the start of every line below, and the next one typed
    // flips it back.
    std::unordered_map<int, std::array<HtmlLineMemo, 2>> memos;
};
