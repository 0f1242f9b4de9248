// Search and Replace All on a random text of a few lines, against a naive model: every
// position of every line is tried, letters compared without case unless case matters,
// whole words told by the bytes on either side. Each occurrence F3 finds (down or up,
// wrapping once), each one the Replace dialog's Find Next finds (whole file from the
// caret, or inside the selection), and the text Replace All leaves must be the model's;
// undoing the Replace All gives back the original bytes, and redoing it the new ones.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/recording_host.h"
#include "editor/edit/edit_view.h"
#include "editor/search/find_dialog_model.h"
#include "editor/search/replace_dialog_model.h"
#include "editor/text/text_buffer.h"
#include "editor/search/text_search.h"
#include "platform/text_encoding.h"

namespace {

std::string steps;

void Printable(const char* label, std::string_view text) {
    std::fprintf(stderr, "%s (%zu bytes): \"", label, text.size());
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02x", c);
    }
    std::fprintf(stderr, "\"\n");
}

struct Case {
    std::string text;
    std::string what;
    std::string with;
    std::uint32_t flags = 0;
};
const Case* current = nullptr;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "search and replace: %s\nsteps: %s\n", what.c_str(), steps.c_str());
    if (current) {
        Printable("text", current->text);
        Printable("find", current->what);
        Printable("replace with", current->with);
        std::fprintf(stderr, "flags: %s%s%s\n", current->flags & SF_MATCHCASE ? "match case " : "",
                     current->flags & SF_WHOLEWORD ? "whole word " : "",
                     current->flags & SF_UPWARD ? "upward" : "");
    }
    std::abort();
}

std::string Pos(CPoint p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

// Few distinct bytes, so that occurrences are common: letters of both cases, word and
// non-word bytes, the two bytes of a UTF-8 character and, for the text, the breaks.
std::string Piece(FuzzedDataProvider& in, std::size_t most, bool breaks) {
    static const char* const kPieces[] = {"a",    "A",    "b", "B", "_",  " ",  "1",    ".",
                                          "\xc3", "\xa9", "a", "b", "\r", "\n", "\r\n", "ab"};
    std::string out;
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, most);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view p = kPieces[in.ConsumeIntegralInRange<int>(0, 15)];
        if (!breaks && (p[0] == '\r' || p[0] == '\n') && in.ConsumeIntegral<std::uint8_t>() > 8)
            continue;  // mostly no breaks in a searched text: it would find nothing
        out += p;
    }
    return out;
}

struct Lines {
    std::vector<std::string> lines{""};
};

Lines SplitLines(std::string_view text) {
    Lines out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.lines.emplace_back();
        } else {
            out.lines.back() += text[i];
        }
    }
    return out;
}

bool WordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

unsigned char Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Whether `what` is an acceptable occurrence at `x` of `line`, tried the plain way.
bool OccursAt(const std::string& line, std::size_t x, const std::string& what,
              std::uint32_t flags) {
    if (what.empty() || x + what.size() > line.size()) return false;
    for (std::size_t i = 0; i < what.size(); ++i) {
        const auto a = static_cast<unsigned char>(line[x + i]);
        const auto b = static_cast<unsigned char>(what[i]);
        if ((flags & SF_MATCHCASE) ? a != b : Fold(a) != Fold(b)) return false;
    }
    if (!(flags & SF_WHOLEWORD)) return true;
    const bool before = x > 0 && WordByte(static_cast<unsigned char>(line[x - 1]));
    const std::size_t after = x + what.size();
    const bool behind = after < line.size() && WordByte(static_cast<unsigned char>(line[after]));
    return !before && !behind;
}

// Every occurrence, overlapping ones too, in text order.
std::vector<CPoint> AllOccurrences(const Lines& text, const std::string& what,
                                   std::uint32_t flags) {
    std::vector<CPoint> at;
    for (std::size_t y = 0; y < text.lines.size(); ++y)
        for (std::size_t x = 0; x < text.lines[y].size(); ++x)
            if (OccursAt(text.lines[y], x, what, flags)) at.emplace_back(int(x), int(y));
    return at;
}

bool Before(CPoint a, CPoint b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

bool HoldsBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

struct Run {
    testing_host::RecordingHost host;
    CTextBuffer buffer;
    CEditView view{host};

    explicit Run(const std::string& text) {
        buffer.LoadWholeText(nullptr, text);
        view.OnCreate();
        view.ConnectBuffer(&buffer);
        view.OnSetFocus();
    }

    void Select(CPoint start, CPoint end) {
        view.PlaceAnchor(start);
        view.PlaceCursor(end);
        view.SelectRange(start, end);
    }
    std::pair<CPoint, CPoint> Selection() const {
        CPoint start, end;
        view.SelectionBounds(start, end);
        return {start, end};
    }
    // A position at a character start, from two numbers.
    CPoint PositionOf(int line, int x) const {
        line %= buffer.LineCount();
        const std::string_view bytes = buffer.Line(line);
        return CPoint(CharStartAt(bytes, x % (int(bytes.size()) + 1), buffer.Encoding()), line);
    }
};

// F3 from the caret, again and again: down, the first occurrence at or after the caret
// (which stands at the end of the last one found); up, the nearest before the selection's
// start; either way wrapping once.
void CheckRepeatedSearch(Run& run, const Case& c, const std::vector<CPoint>& all, CPoint caret) {
    run.Select(caret, caret);
    const bool up = c.flags & SF_UPWARD;
    const int length = int(c.what.size());
    CPoint pos = caret;
    const std::size_t presses = all.size() + 2;
    for (std::size_t i = 0; i < presses; ++i) {
        CPoint expected(-1, -1);
        if (!all.empty()) {
            if (up) {
                for (auto it = all.rbegin(); it != all.rend(); ++it)
                    if (Before(*it, pos)) {
                        expected = *it;
                        break;
                    }
                if (expected.x < 0) expected = all.back();
            } else {
                for (CPoint p : all)
                    if (!Before(p, pos)) {
                        expected = p;
                        break;
                    }
                if (expected.x < 0) expected = all.front();
            }
        }
        steps += up ? " F3-up" : " F3";
        const bool found = FindFromCaret(run.view, c.what, c.flags);
        if (found != (expected.x >= 0))
            Fail("F3 from " + Pos(pos) + (found ? " found something" : " found nothing"));
        if (!found) return;
        const auto [start, end] = run.Selection();
        if (start != expected || end != CPoint(expected.x + length, expected.y))
            Fail("F3 from " + Pos(pos) + " selected " + Pos(start) + "-" + Pos(end) +
                 ", not the occurrence at " + Pos(expected));
        if (run.view.CursorPos() != end) Fail("the caret after F3");
        pos = up ? start : end;
    }
}

// Find Next in the Replace dialog: every occurrence from the caret to the end of the file
// (or every one wholly inside the selection), overlapping ones too, then "not found", and
// then again from the range's top.
void CheckFindNext(CReplaceDialogModel& model, Run& run, const Case& c,
                   const std::vector<CPoint>& all, bool inSelection, CPoint from, CPoint to) {
    std::vector<CPoint> expected;
    for (CPoint p : all) {
        if (Before(p, from)) continue;
        if (inSelection && Before(to, CPoint(p.x + int(c.what.size()), p.y))) continue;
        expected.push_back(p);
    }
    const bool searchable = !HoldsBreakOrNul(c.what) && !HoldsBreakOrNul(c.with);
    if (!searchable) expected.clear();
    for (std::size_t i = 0; i <= expected.size(); ++i) {
        steps += " FindNext";
        const bool found = model.FindNext() == ReplaceDialogDriver::Result::Found;
        if (found != (i < expected.size()))
            Fail("Find Next " + std::to_string(i + 1) +
                 (found ? " found one more" : " found none"));
        if (!found) break;
        const auto [start, end] = run.Selection();
        if (start != expected[i])
            Fail("Find Next " + std::to_string(i + 1) + " selected " + Pos(start) +
                 ", not the occurrence at " + Pos(expected[i]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Case c;
    const std::uint8_t options = in.ConsumeIntegral<std::uint8_t>();
    c.flags = (options & 1 ? SF_MATCHCASE : 0u) | (options & 2 ? SF_WHOLEWORD : 0u) |
              (options & 4 ? SF_UPWARD : 0u);
    const bool inSelection = options & 8;
    c.what = Piece(in, 4, false);
    c.with = Piece(in, 5, false);
    const int caretLine = in.ConsumeIntegral<std::uint8_t>();
    const int caretX = in.ConsumeIntegral<std::uint8_t>();
    const int otherLine = in.ConsumeIntegral<std::uint8_t>();
    const int otherX = in.ConsumeIntegral<std::uint8_t>();
    c.text = Piece(in, 40, true);
    // The dialogs hand a UTF-8 document valid UTF-8 only.
    if (DetectEncoding(c.text) == TextEncoding::Utf8) {
        for (std::string* s : {&c.what, &c.with})
            if (!IsValidUtf8(*s)) std::erase_if(*s, [](char b) { return (b & 0x80) != 0; });
    }
    current = &c;
    steps.clear();

    Run run(c.text);
    const std::string original = run.buffer.GetWholeText();
    if (original != c.text) Fail("the loaded text");
    const Lines lines = SplitLines(c.text);
    const std::vector<CPoint> all = AllOccurrences(lines, c.what, c.flags);

    // F3 from a random caret.
    const CPoint caret = run.PositionOf(caretLine, caretX);
    steps += "caret " + Pos(caret);
    if (!c.what.empty()) CheckRepeatedSearch(run, c, all, caret);

    // The Replace dialog, over the whole file from the caret or over a selection.
    CPoint from = caret;
    CPoint to = run.PositionOf(otherLine, otherX);
    if (Before(to, from)) std::swap(from, to);
    if (inSelection && from != to) {
        run.Select(from, to);
        steps += " selection " + Pos(from) + "-" + Pos(to);
    } else {
        run.Select(caret, caret);
        from = caret;
    }
    const bool selection = run.view.HasSelection();
    const std::uint32_t flags = c.flags & ~SF_UPWARD;  // the Replace dialog has no direction
    const std::vector<CPoint> matches = AllOccurrences(lines, c.what, flags);
    int replacedCount = 0;
    {
        CReplaceDialogModel model(run.view, nullptr);
        model.Fields().findText = c.what;
        model.Fields().replaceText = c.with;
        model.Fields().matchCase = flags & SF_MATCHCASE;
        model.Fields().wholeWord = flags & SF_WHOLEWORD;
        if (model.Fields().selectionAllowed != selection) Fail("selection scope offered");
        if (!c.what.empty()) CheckFindNext(model, run, c, matches, selection, from, to);

        // Replace All: from the range's top, each occurrence after the one before it.
        const CPoint top = selection ? from : CPoint(0, 0);
        const CPoint bottom =
            selection ? to : CPoint(int(lines.lines.back().size()), int(lines.lines.size()) - 1);
        std::vector<CPoint> replaced;
        const bool searchable =
            !c.what.empty() && !HoldsBreakOrNul(c.what) && !HoldsBreakOrNul(c.with);
        if (searchable) {
            CPoint next = top;
            for (CPoint p : matches) {
                if (Before(p, next) || Before(bottom, CPoint(p.x + int(c.what.size()), p.y)))
                    continue;
                replaced.push_back(p);
                next = CPoint(p.x + int(c.what.size()), p.y);
            }
        }
        // The model's text: the lines as split, each occurrence replaced, breaks as they were.
        std::string expected;
        {
            std::size_t k = 0;
            int y = 0;
            std::size_t x = 0;
            for (std::size_t i = 0; i < c.text.size();) {
                if (c.text[i] == '\r' || c.text[i] == '\n') {
                    const std::size_t n =
                        c.text[i] == '\r' && i + 1 < c.text.size() && c.text[i + 1] == '\n' ? 2 : 1;
                    expected.append(c.text, i, n);
                    i += n;
                    ++y;
                    x = 0;
                    continue;
                }
                if (k < replaced.size() && replaced[k] == CPoint(int(x), y)) {
                    expected += c.with;
                    i += c.what.size();
                    x += c.what.size();
                    ++k;
                    continue;
                }
                expected += c.text[i++];
                ++x;
            }
        }
        steps += " ReplaceAll";
        const int count = model.ReplaceAll();
        replacedCount = count;
        if (count != int(replaced.size()))
            Fail("Replace All replaced " + std::to_string(count) + ", not " +
                 std::to_string(replaced.size()));
        const std::string after = run.buffer.GetWholeText();
        if (after != expected) {
            Printable("expected", expected);
            Printable("got", after);
            Fail("the text after Replace All");
        }
        if (count > 0) {
            // The last replacement is left selected.
            const CPoint last = replaced.back();
            int shift = 0;
            for (CPoint p : replaced)
                if (p.y == last.y && p.x < last.x) shift += int(c.with.size()) - int(c.what.size());
            const CPoint start(last.x + shift, last.y);
            if (run.Selection() !=
                std::make_pair(start, CPoint(start.x + int(c.with.size()), start.y)))
                Fail("the selection after Replace All");
        }
        if (selection) {
            // The opening selection comes back over the same text, replacements included.
            int shift = 0;
            for (CPoint p : replaced)
                if (p.y == to.y) shift += int(c.with.size()) - int(c.what.size());
            model.Finish();
            if (run.Selection() != std::make_pair(from, CPoint(to.x + shift, to.y)))
                Fail("the opening selection after Replace All, " + Pos(run.Selection().first) +
                     "-" + Pos(run.Selection().second));
        }
    }

    // One undo step, which gives back every byte; redo gives the new text again.
    const std::string replacedText = run.buffer.GetWholeText();
    CPoint at;
    if (replacedCount == 0) {
        if (run.buffer.CanUndo()) Fail("an undo step for nothing replaced");
        return 0;
    }
    steps += " Undo";
    if (!run.buffer.Undo(at)) Fail("no undo step");
    if (run.buffer.GetWholeText() != original) Fail("the text after undoing Replace All");
    if (run.buffer.CanUndo()) Fail("Replace All took more than one undo step");
    if (run.buffer.IsTextModified()) Fail("modified after undoing everything");
    steps += " Redo";
    if (!run.buffer.Redo(at)) Fail("no redo step");
    if (run.buffer.GetWholeText() != replacedText) Fail("the text after redoing Replace All");
    return 0;
}
