// Caret stops and display columns on random bytes: valid and broken UTF-8, tabs, wide
// and combining characters, in a UTF-8 or a windows-1252 document, on short lines and on
// lines long enough for the column marks. Against a plain decoder of the bytes, written
// here: stepping right from the start to the end and left back visits the same stops,
// each at a character start; columns grow along a line as the characters' cells add up;
// byte -> column -> byte and column -> byte -> column agree; the painted cells are the
// characters at their columns; word moves and line moves land on stops.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/recording_host.h"
#include "editor/edit/edit_view.h"
#include "editor/view/line_caches.h"
#include "editor/text/tab_columns.h"
#include "editor/text/text_buffer.h"
#include "platform/surface.h"
#include "platform/text_encoding.h"

namespace {

std::string steps;
std::string shownText;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "caret and columns: %s\nsteps: %s\n", what.c_str(), steps.c_str());
    std::fprintf(stderr, "text (%zu bytes):", shownText.size());
    for (unsigned char c : std::string_view(shownText).substr(0, 300))
        std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, shownText.size() > 300 ? " ...\n" : "\n");
    std::abort();
}

std::string Pos(CPoint p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// Bytes below 0x20 stand for pieces worth having often; the others for themselves.
std::string TextOf(std::string_view bytes) {
    static const char* const kPieces[32] = {"\t",
                                            "\t",
                                            "\r\n",
                                            "\n",  // tabs and breaks
                                            "\r",
                                            "a",
                                            " ",
                                            "\xc3\xa9",  // e acute
                                            "\xe4\xb8\x80",
                                            "\xef\xbc\xa1",
                                            "\xf0\x9f\x98\x80",  // CJK, fullwidth A, emoji
                                            "\xcc\x81",
                                            "\xe1\x84\x80",  // combining acute, Hangul jamo
                                            "\xc0\x80",
                                            "\xed\xa0\x80",
                                            "\xf4\x90\x80\x80",  // overlong, surrogate, > U+10FFFF
                                            "\xe4\xb8",
                                            "\xf0\x9f\x98",
                                            "\x80",
                                            "\xbf",  // cut sequences, stray tails
                                            "\xc2",
                                            "\xff",
                                            "\xe2\x80\x8b",
                                            "\xef\xbb\xbf",  // zero width space, BOM
                                            "\xe3\x80\x80",
                                            "x",
                                            "\t\t",
                                            "ab",
                                            "\xf0\xa0\x80\x80",
                                            "\xe2\x82\xac",
                                            "\xc2\xa0",
                                            "\x7f"};  // CJK ext B, euro, nbsp, DEL
    std::string out;
    for (unsigned char b : bytes) {
        if (b < 0x20)
            out += kPieces[b];
        else
            out += char(b);
    }
    return out;
}

// A plain strict UTF-8 decoder: the length of the valid sequence at `i`, or 0.
int ValidSequence(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    auto at = [&](std::size_t k) {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
    };
    auto tail = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF && tail(at(1))) {
        cp = char32_t(b0 & 0x1F) << 6 | (at(1) & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        if (at(1) >= lo && at(1) <= hi && tail(at(2))) {
            cp = char32_t(b0 & 0x0F) << 12 | char32_t(at(1) & 0x3F) << 6 | (at(2) & 0x3F);
            return 3;
        }
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        if (at(1) >= lo && at(1) <= hi && tail(at(2)) && tail(at(3))) {
            cp = char32_t(b0 & 0x07) << 18 | char32_t(at(1) & 0x3F) << 12 |
                 char32_t(at(2) & 0x3F) << 6 | (at(3) & 0x3F);
            return 4;
        }
    }
    return 0;
}

struct Char {
    int pos;
    int length;
    int column;  // where it starts
    int width;
    char32_t cp;  // U+FFFD for a byte that starts no valid sequence; 0 unknown (windows-1252)
};

// The characters of a line, their cells and columns, tabs every 4 columns.
std::vector<Char> CharsOf(std::string_view line, TextEncoding encoding, int& width) {
    std::vector<Char> chars;
    int column = 0;
    for (std::size_t i = 0; i < line.size();) {
        Char c{int(i), 1, column, 1, 0};
        const auto b = static_cast<unsigned char>(line[i]);
        if (b == '\t') {
            c.width = 4 - column % 4;
            c.cp = U' ';
        } else if (b < 0x80) {
            c.cp = b;
        } else if (encoding == TextEncoding::Utf8) {
            char32_t cp = 0;
            const int n = ValidSequence(line, i, cp);
            c.length = n > 0 ? n : 1;
            c.cp = n > 0 ? cp : U'\uFFFD';
            c.width = CellWidth(c.cp);
            if (c.width != 1 && c.width != 2)
                Fail("a character of " + std::to_string(c.width) + " cells");
        }
        chars.push_back(c);
        column += c.width;
        i += std::size_t(c.length);
    }
    width = column;
    return chars;
}

struct Line {
    std::vector<Char> chars;
    int width = 0;
    int length = 0;
    std::vector<bool> stop;  // by byte, the line's end included
    bool IsStop(int x) const { return x >= 0 && x <= length && stop[std::size_t(x)]; }
};

class Run {
public:
    testing_host::RecordingHost host;
    CTextBuffer buffer;
    CEditView view{host};
    std::vector<Line> lines;
    TextEncoding encoding = TextEncoding::Utf8;

    void Connect() {
        view.OnCreate();
        view.ConnectBuffer(&buffer);
        view.OnSetFocus();
        encoding = buffer.Encoding();
        for (int y = 0; y < buffer.LineCount(); ++y) {
            Line line;
            line.length = buffer.LineLength(y);
            line.chars = CharsOf(buffer.Line(y), encoding, line.width);
            line.stop.assign(std::size_t(line.length) + 1, false);
            for (const Char& c : line.chars) line.stop[std::size_t(c.pos)] = true;
            line.stop.back() = true;
            lines.push_back(std::move(line));
        }
        shownText = buffer.GetWholeText();
    }

    // Every stop of the text in order: each character start, and each line's end.
    std::vector<CPoint> Stops() const {
        std::vector<CPoint> stops;
        for (std::size_t y = 0; y < lines.size(); ++y) {
            for (const Char& c : lines[y].chars) stops.emplace_back(c.pos, int(y));
            stops.emplace_back(lines[y].length, int(y));
        }
        return stops;
    }

    void CheckLine(int y) {
        const Line& line = lines[std::size_t(y)];
        const std::string_view bytes = buffer.Line(y);
        const std::string where = "line " + std::to_string(y);
        if (view.ViewLineWidth(y) != line.width)
            Fail(where + " is " + std::to_string(view.ViewLineWidth(y)) + " columns wide, not " +
                 std::to_string(line.width));
        const bool longLine = line.length >= CLineCaches::kLongLine;
        int lastColumn = -1;
        for (std::size_t k = 0; k <= line.chars.size(); ++k) {
            const int x = k < line.chars.size() ? line.chars[k].pos : line.length;
            const int column = k < line.chars.size() ? line.chars[k].column : line.width;
            const std::string at = where + " byte " + std::to_string(x);
            // The encoding's own stepping.
            if (CharStartAt(bytes, x, encoding) != x) Fail(at + " is no character start");
            const int next = k < line.chars.size() ? x + line.chars[k].length : line.length;
            if (NextCharBoundary(bytes, x, encoding) != next) Fail(at + ": the next boundary");
            const int prev = k == 0 ? 0 : line.chars[k - 1].pos;
            if (PrevCharBoundary(bytes, x, encoding) != prev) Fail(at + ": the boundary before");
            for (int inside = x + 1; inside < next; ++inside)
                if (CharStartAt(bytes, inside, encoding) != x)
                    Fail(where + " byte " + std::to_string(inside) + " belongs to no character");
            // Columns grow with every character, as far as its cells reach. On a long line
            // the stops near a column mark, and some others, for each costs a walk from
            // the mark before it.
            if (longLine && k % 211 != 0 && x % 4096 > 300 && line.length - x > 300) continue;
            const int got = view.ColumnOf(y, x);
            if (got != column)
                Fail(at + " is at column " + std::to_string(got) + ", not " +
                     std::to_string(column));
            if (got <= lastColumn) Fail(at + ": the columns do not grow");
            lastColumn = got;
            // byte -> column -> byte, directly and through a point of the window.
            if (!longLine || k % 61 == 0) {
                if (view.CharAtColumn(y, column) != x) Fail(at + ": the byte at its column");
                const CPoint point = view.TextToPoint(CPoint(x, y));
                if (view.PointToText(point) != CPoint(x, y)) Fail(at + ": the byte at its point");
            }
        }
        // column -> byte -> column: a column inside a tab goes to one of its sides, one
        // inside a wide character to its right side; past the end, to the end.
        for (int column = -2; column <= line.width + 3; ++column) {
            if (longLine && column % 397 != 0 && column < line.width - 8) continue;
            const int x = view.CharAtColumn(y, column);
            const std::string at = where + " column " + std::to_string(column);
            if (!line.IsStop(x)) Fail(at + " gives byte " + std::to_string(x) + ", not a stop");
            const int back = view.ColumnOf(y, x);
            if (column <= 0) {
                if (x != 0) Fail(at + " is not the line's start");
            } else if (column >= line.width) {
                if (x != line.length) Fail(at + " is not the line's end");
            } else if (back != column) {
                // Inside a character: find it.
                const Char* holder = nullptr;
                for (const Char& c : line.chars)
                    if (c.column < column && column < c.column + c.width) holder = &c;
                if (!holder) Fail(at + " gives column " + std::to_string(back));
                const bool right = x == holder->pos + holder->length;
                const bool left = x == holder->pos;
                if (!(right || (left && bytes[std::size_t(holder->pos)] == '\t')))
                    Fail(at + " inside a character gives byte " + std::to_string(x));
            }
        }
        // The cells painted: each character at its column, a wide one's second cell marked.
        std::u32string cells;
        tab_columns::ExpandCells(bytes.data(), line.length, 0, 0, line.width, tab_columns::kTabSize,
                                 encoding, cells);
        if (int(cells.size()) != line.width) Fail(where + ": the number of cells painted");
        for (const Char& c : line.chars) {
            for (int k = 0; k < c.width; ++k) {
                const char32_t cell = cells[std::size_t(c.column + k)];
                const std::string at = where + " cell " + std::to_string(c.column + k);
                if (c.cp == U' ' && bytes[std::size_t(c.pos)] == '\t') {
                    if (cell != U' ') Fail(at + " of a tab is not blank");
                } else if (k > 0) {
                    if (cell != kWideCellRest) Fail(at + " is not the rest of a wide character");
                } else if (c.cp != 0 ? cell != c.cp : cell == kWideCellRest) {
                    Fail(at + " is not its character");
                }
            }
        }
        // Any window of cells is that part of the whole.
        if (line.width > 0) {
            const int from =
                int((std::size_t(line.width) * 7 + std::size_t(y)) % std::size_t(line.width));
            const int to = std::min(line.width, from + 5);
            std::u32string part;
            tab_columns::ExpandCells(bytes.data(), line.length, 0, from, to, tab_columns::kTabSize,
                                     encoding, part);
            if (part != cells.substr(std::size_t(from), std::size_t(to - from)))
                Fail(where + ": the cells from column " + std::to_string(from));
        }
    }

    // Right over stops [from, to), then left back; at the text's ends a step goes nowhere.
    void Walk(const std::vector<CPoint>& stops, std::size_t from, std::size_t to) {
        view.PlaceCursor(stops[from]);
        view.PlaceAnchor(stops[from]);
        view.SelectRange(stops[from], stops[from]);
        steps += " right from " + Pos(stops[from]);
        for (std::size_t i = from; i + 1 < to; ++i) {
            if (view.CursorPos() != stops[i])
                Fail("stepping right reached " + Pos(view.CursorPos()) + ", not " + Pos(stops[i]));
            view.CaretRight(false);
        }
        if (view.CursorPos() != stops[to - 1])
            Fail("stepping right reached " + Pos(view.CursorPos()) + ", not " + Pos(stops[to - 1]));
        if (to == stops.size()) {
            view.CaretRight(false);
            if (view.CursorPos() != stops.back()) Fail("stepping right went past the end");
        }
        steps += " left";
        for (std::size_t i = to; i-- > from;) {
            if (view.CursorPos() != stops[i])
                Fail("stepping left reached " + Pos(view.CursorPos()) + ", not " + Pos(stops[i]));
            view.CaretLeft(false);
        }
        if (view.CursorPos() != stops[from == 0 ? 0 : from - 1])
            Fail("stepping left reached " + Pos(view.CursorPos()) + " at the end");
    }

    void CheckWalks(bool longText) {
        const std::vector<CPoint> stops = Stops();
        // Every stop from the start to the end and back; on a long line, stretches of
        // them from its start and from its first column mark (each step asks for columns
        // that cost a walk from the mark before).
        std::size_t longFrom = stops.size();
        for (std::size_t i = 0; i < stops.size(); ++i)
            if (lines[std::size_t(stops[i].y)].length >= CLineCaches::kLongLine) {
                longFrom = i;
                break;
            }
        if (longFrom == stops.size()) {
            Walk(stops, 0, stops.size());
        } else {
            const std::size_t from = longFrom > 0 ? longFrom - 1 : 0;
            Walk(stops, from, std::min(from + 100, stops.size()));
            std::size_t mark = longFrom;
            while (mark < stops.size() && stops[mark].y == stops[longFrom].y &&
                   stops[mark].x < 4096)
                ++mark;
            mark = std::min(mark, stops.size() - 1);
            Walk(stops, mark, std::min(mark + 100, stops.size()));
        }
        if (longText) return;

        // Word moves go forward (back) to a stop each time, and come to the end (start).
        auto isStop = [&](CPoint p) {
            return p.y >= 0 && p.y < int(lines.size()) && lines[std::size_t(p.y)].IsStop(p.x);
        };
        auto before = [](CPoint a, CPoint b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };
        steps += " word-right";
        for (std::size_t i = 0; view.CursorPos() != stops.back(); ++i) {
            const CPoint was = view.CursorPos();
            view.CaretWordRight(false);
            if (!isStop(view.CursorPos()) || !before(was, view.CursorPos()) || i > stops.size())
                Fail("a word right from " + Pos(was) + " reached " + Pos(view.CursorPos()));
        }
        steps += " word-left";
        for (std::size_t i = 0; view.CursorPos() != stops.front(); ++i) {
            const CPoint was = view.CursorPos();
            view.CaretWordLeft(false);
            if (!isStop(view.CursorPos()) || !before(view.CursorPos(), was) || i > stops.size())
                Fail("a word left from " + Pos(was) + " reached " + Pos(view.CursorPos()));
        }
    }

    // Down and up from a stop keep to stops, at the column they started from.
    void CheckLineMoves(CPoint from, int moves) {
        view.PlaceCursor(from);
        view.PlaceAnchor(from);
        view.SelectRange(from, from);
        const int ideal = view.ColumnOf(from.y, from.x);
        steps += " from " + Pos(from);
        for (int i = 0; i < moves; ++i) {
            const bool down = (i / 3) % 2 == 0;
            steps += down ? " down" : " up";
            if (down)
                view.CaretDown(false);
            else
                view.CaretUp(false);
            const CPoint p = view.CursorPos();
            const Line& line = lines[std::size_t(p.y)];
            if (!line.IsStop(p.x)) Fail("a line move reached " + Pos(p) + ", not a stop");
            // The column aimed for stays that of the start, and the stop is the one at it.
            if (view.Selection().IdealColumn() != ideal) Fail("a line move lost its column");
            if (p.x != view.CharAtColumn(p.y, ideal))
                Fail("a line move aiming at column " + std::to_string(ideal) + " reached " +
                     Pos(p));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint8_t mode = in.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t fromLine = in.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t fromX = in.ConsumeIntegral<std::uint8_t>();
    const std::string broken = TextOf(in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 6)));
    std::string text = TextOf(in.ConsumeRemainingBytesAsString());
    if (text.size() > 160) text.resize(160);
    steps = "mode " + std::to_string(mode);
    // A long line: the first line repeated past the length at which columns are marked.
    const bool longText = (mode & 15) == 15;
    if (longText) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string first = text.substr(0, end);
        std::string rest = end == std::string::npos ? "" : text.substr(end);
        if (!first.empty()) {
            std::string longLine;
            while (longLine.size() < std::size_t(CLineCaches::kLongLine) + 300) longLine += first;
            text = longLine + rest;
        }
        steps += " long";
    }

    Run run;
    run.buffer.LoadWholeText(nullptr, text);
    // Bytes that are not UTF-8 inside a UTF-8 document, as an insert can put them there.
    if ((mode & 16) && run.buffer.Encoding() == TextEncoding::Utf8 && !broken.empty()) {
        const int y = fromLine % run.buffer.LineCount();
        const int x = CharStartAt(run.buffer.Line(y), fromX % (run.buffer.LineLength(y) + 1),
                                  TextEncoding::Utf8);
        int endLine = 0, endChar = 0;
        if (!run.buffer.InsertString(nullptr, y, x, broken, endLine, endChar))
            Fail("the insert was refused");
        steps += " inserted at " + Pos(CPoint(x, y));
    }
    run.Connect();
    steps += run.encoding == TextEncoding::Utf8 ? " utf-8" : " windows-1252";

    for (int y = 0; y < run.buffer.LineCount(); ++y) run.CheckLine(y);
    run.CheckWalks(longText);
    const std::vector<CPoint> stops = run.Stops();
    run.CheckLineMoves(stops[std::size_t(fromX) * 131 % stops.size()], mode >> 5);
    return 0;
}
