// Inserts, deletes, undo groups, undo, redo, save points and changes of the line-break
// style on a buffer, against a plain model: the lines with the break that ends each, and
// the text before each undo step. The text must match after every step, and undoing
// everything must give back the text that was loaded.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text/text_buffer.h"
#include "platform/geometry.h"

namespace {

// Fewer steps than the undo limit holds entries, so that the whole history stays.
constexpr int kMostSteps = 300;
constexpr int kMostInGroup = 3;
static_assert(kMostSteps * kMostInGroup < CTextBuffer::kUndoLimit);

// Bytes below 0x80 stand for themselves; the others mostly for the bytes that break lines.
std::string TextOf(const std::string& bytes) {
    static constexpr char kBreaking[8] = {'\r', '\n', '\r', 'a', 'b', '\0', ' ', '\r'};
    std::string text = bytes;
    for (char& c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) c = kBreaking[b & 7];
    }
    return text;
}

// Lines with the break that ends each (None for the last).
struct Text {
    std::vector<std::string> lines{""};
    std::vector<LineBreak> breaks{LineBreak::None};

    std::string Bytes() const {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            out += lines[i] + std::string(LineBreakBytes(breaks[i]));
        return out;
    }
    bool operator==(const Text&) const = default;
};

// The text up to its first NUL cut at CR LF, LF and CR; `style`, when given, replaces
// every break.
Text Split(std::string_view text, const LineBreak* style) {
    Text out;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out.lines.back() += text[i];
            continue;
        }
        LineBreak kind = text[i] == '\n' ? LineBreak::Lf : LineBreak::Cr;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            kind = LineBreak::CrLf;
            ++i;
        }
        out.breaks.back() = style ? *style : kind;
        out.lines.emplace_back();
        out.breaks.push_back(LineBreak::None);
    }
    return out;
}

// The break used most, the first found on a tie; LF when there is none.
LineBreak StyleOf(const Text& text) {
    LineBreak best = LineBreak::Lf;
    long bestCount = 0;
    for (LineBreak kind : text.breaks) {
        if (kind == LineBreak::None) continue;
        long count = std::count(text.breaks.begin(), text.breaks.end(), kind);
        if (count > bestCount) {
            best = kind;
            bestCount = count;
        }
    }
    return best;
}

struct Model {
    struct Step {
        Text before;  // the text before the step
        Text after;   // and after it
        bool sealed = false;
    };
    Text text;
    LineBreak style = LineBreak::Lf;
    std::vector<Step> steps;
    std::size_t applied = 0;  // steps done and not undone
    long savedAt = 0;         // `applied` when last saved; -1 when out of reach

    int Lines() const { return int(text.lines.size()); }
    int LineLength(int y) const { return int(text.lines[std::size_t(y)].size()); }

    // Puts `piece` at `at` and returns where it ends.
    CPoint Insert(CPoint at, const Text& piece) {
        const auto y = std::size_t(at.y);
        std::string tail = text.lines[y].substr(std::size_t(at.x));
        text.lines[y].resize(std::size_t(at.x));
        const LineBreak lastBreak = text.breaks[y];
        for (std::size_t i = 0; i < piece.lines.size(); ++i) {
            if (i > 0) {
                text.lines.insert(text.lines.begin() + std::ptrdiff_t(y + i), std::string());
                text.breaks.insert(text.breaks.begin() + std::ptrdiff_t(y + i), LineBreak::None);
            }
            text.lines[y + i] += piece.lines[i];
            text.breaks[y + i] = piece.breaks[i];
        }
        const std::size_t last = y + piece.lines.size() - 1;
        CPoint end(int(text.lines[last].size()), int(last));
        text.lines[last] += tail;
        text.breaks[last] = lastBreak;
        return end;
    }
    void Delete(CPoint from, CPoint to) {
        const auto fy = std::size_t(from.y);
        const auto ty = std::size_t(to.y);
        text.lines[fy] = text.lines[fy].substr(0, std::size_t(from.x)) +
                         text.lines[ty].substr(std::size_t(to.x));
        text.breaks[fy] = text.breaks[ty];
        text.lines.erase(text.lines.begin() + std::ptrdiff_t(fy) + 1,
                         text.lines.begin() + std::ptrdiff_t(ty) + 1);
        text.breaks.erase(text.breaks.begin() + std::ptrdiff_t(fy) + 1,
                          text.breaks.begin() + std::ptrdiff_t(ty) + 1);
    }

    // A change that starts a step of its own, or joins the last one done.
    void BeginChange(bool join) {
        // What was undone is forgotten, with a save among it.
        if (savedAt > long(applied)) savedAt = -1;
        steps.resize(applied);
        if (join) {
            // The saved state now lies inside a step, where undo and redo never stop.
            if (savedAt == long(applied)) savedAt = -1;
        } else {
            steps.push_back({text, text});
            ++applied;
        }
    }
    void EndChange() { steps[applied - 1].after = text; }
};

struct Run {
    CTextBuffer buffer;
    Model model;
    std::string log;

    [[noreturn]] void Fail(const char* what) {
        std::fprintf(stderr, "buffer and model differ: %s\nsteps: %s\n", what, log.c_str());
        Dump("buffer", buffer.GetWholeText());
        Dump("model", model.text.Bytes());
        std::abort();
    }
    static void Dump(const char* label, std::string_view text) {
        std::fprintf(stderr, "%s (%zu bytes):", label, text.size());
        for (unsigned char c : text) std::fprintf(stderr, " %02x", c);
        std::fprintf(stderr, "\n");
    }
    void Check() {
        if (buffer.GetWholeText() != model.text.Bytes()) Fail("text");
        if (buffer.LineCount() != model.Lines()) Fail("line count");
        for (int y = 0; y < model.Lines(); ++y) {
            if (buffer.LineBreakAt(y) != model.text.breaks[std::size_t(y)]) Fail("a break");
        }
        if (buffer.CanUndo() != (model.applied > 0)) Fail("can undo");
        if (buffer.CanRedo() != (model.applied < model.steps.size())) Fail("can redo");
        bool modified = model.savedAt != long(model.applied);
        if (buffer.IsTextModified() != modified) Fail("modified");
    }

    CPoint PointFrom(FuzzedDataProvider& input) const {
        int y = input.ConsumeIntegralInRange(0, model.Lines() - 1);
        return CPoint(input.ConsumeIntegralInRange(0, model.LineLength(y)), y);
    }

    // One insert or delete inside an open group; `join` when it goes into the last step.
    void Change(FuzzedDataProvider& input, bool join) {
        model.BeginChange(join);
        if (input.ConsumeBool()) {
            CPoint at = PointFrom(input);
            std::string inserted = TextOf(input.ConsumeRandomLengthString(16));
            log += "; insert " + std::to_string(inserted.size()) + " bytes at (" +
                   std::to_string(at.x) + "," + std::to_string(at.y) + ")";
            int endLine = -1;
            int endChar = -1;
            if (!buffer.InsertString(nullptr, at.y, at.x, inserted, endLine, endChar))
                Fail("insert refused");
            CPoint expectedEnd = model.Insert(at, Split(inserted, &model.style));
            model.EndChange();
            if (CPoint(endChar, endLine) != expectedEnd) Fail("end of the insert");
        } else {
            CPoint from = PointFrom(input);
            CPoint to = PointFrom(input);
            if (to.y < from.y || (to.y == from.y && to.x < from.x)) std::swap(from, to);
            log += "; delete (" + std::to_string(from.x) + "," + std::to_string(from.y) + ")-(" +
                   std::to_string(to.x) + "," + std::to_string(to.y) + ")";
            if (!buffer.DeleteRange(nullptr, from.y, from.x, to.y, to.x)) Fail("delete refused");
            model.Delete(from, to);
            model.EndChange();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Run run;
    std::string loaded = TextOf(input.ConsumeRandomLengthString(64));
    run.buffer.LoadWholeText(nullptr, loaded);
    run.model.text = Split(loaded, nullptr);
    run.model.style = StyleOf(run.model.text);
    const Text start = run.model.text;
    run.log = "load " + std::to_string(loaded.size()) + " bytes";
    run.Check();

    for (int step = 0; step < kMostSteps && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 10)) {
            case 0:
            case 1:
            case 2:
                // A change of its own is a step of its own.
                run.Change(input, false);
                break;
            case 3:
            case 4: {
                // A group, as typing and replacing make them: it joins the last step done
                // when asked to, unless that step is sealed or there is none.
                bool merge = input.ConsumeBool();
                bool join = merge && run.model.applied > 0 &&
                            !run.model.steps[run.model.applied - 1].sealed;
                int changes = input.ConsumeIntegralInRange(1, kMostInGroup);
                run.log += merge ? "; group merging {" : "; group {";
                run.buffer.OpenUndoGroup(merge);
                for (int k = 0; k < changes; ++k) {
                    run.Change(input, join || k > 0);
                    join = false;
                }
                run.buffer.CloseUndoGroup();
                run.log += " }";
                break;
            }
            case 5:
            case 6: {
                run.log += "; undo";
                CPoint caret;
                bool done = run.buffer.Undo(caret);
                if (done != (run.model.applied > 0)) run.Fail("undo done");
                if (done) run.model.text = run.model.steps[--run.model.applied].before;
                break;
            }
            case 7: {
                run.log += "; redo";
                CPoint caret;
                bool done = run.buffer.Redo(caret);
                if (done != (run.model.applied < run.model.steps.size())) run.Fail("redo done");
                if (done) run.model.text = run.model.steps[run.model.applied++].after;
                break;
            }
            case 8:
                run.log += "; seal";
                run.buffer.SealUndoGroup();
                if (run.model.applied > 0) run.model.steps[run.model.applied - 1].sealed = true;
                break;
            case 10: {
                // The document gets a mix of breaks: new ones in another style.
                static constexpr LineBreak kStyles[] = {LineBreak::CrLf, LineBreak::Lf,
                                                        LineBreak::Cr};
                run.model.style = kStyles[input.ConsumeIntegralInRange(0, 2)];
                run.buffer.SetLineBreakStyle(run.model.style);
                run.log += "; style " + std::to_string(int(run.model.style));
                break;
            }
            default:
                run.log += "; save";
                run.buffer.SetSavePoint();
                run.model.savedAt = long(run.model.applied);
                break;
        }
        run.Check();
    }

    run.log += "; undo all";
    CPoint caret;
    while (run.buffer.Undo(caret)) {
    }
    run.model.text = run.model.steps.empty() ? run.model.text : run.model.steps.front().before;
    run.model.applied = 0;
    if (run.model.text != start) run.Fail("the model lost its start");
    run.Check();
    return 0;
}
