// Inserts, deletes, undo groups, undo, redo and save points on a buffer, against a plain
// model: the whole text as one string joined with CR LF, and the text before each undo
// step. The text must match after every step, and undoing everything must give back the
// text that was loaded.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/text_buffer.h"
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

// The text up to its first NUL with every line break, CR or CR LF, written CR LF.
std::string Normal(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        out += text[i];
        if (text[i] != '\r') continue;
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

struct Model {
    struct Step {
        std::string before;  // the text before the step
        std::string after;   // and after it
        bool sealed = false;
    };
    std::string text;
    std::vector<Step> steps;
    std::size_t applied = 0;  // steps done and not undone
    long savedAt = 0;         // `applied` when last saved; -1 when out of reach

    // Every CR in the model is a line break written CR LF: lines hold none.
    std::size_t Offset(CPoint p) const {
        std::size_t offset = 0;
        for (int y = 0; y < p.y; ++y) offset = text.find('\r', offset) + 2;
        return offset + std::size_t(p.x);
    }
    int Lines() const { return int(std::count(text.begin(), text.end(), '\r')) + 1; }
    int LineLength(int y) const {
        std::size_t from = Offset(CPoint(0, y));
        std::size_t cr = text.find('\r', from);
        return int((cr == std::string::npos ? text.size() : cr) - from);
    }
    CPoint EndOfInsert(CPoint at, const std::string& normal) const {
        std::size_t last = normal.rfind('\r');
        if (last == std::string::npos) return CPoint(at.x + int(normal.size()), at.y);
        return CPoint(int(normal.size() - last - 2),
                      at.y + int(std::count(normal.begin(), normal.end(), '\r')));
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
        Dump("model", model.text);
        std::abort();
    }
    static void Dump(const char* label, std::string_view text) {
        std::fprintf(stderr, "%s (%zu bytes):", label, text.size());
        for (unsigned char c : text) std::fprintf(stderr, " %02x", c);
        std::fprintf(stderr, "\n");
    }
    void Check() {
        if (buffer.GetWholeText() != model.text) Fail("text");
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
            std::string normal = Normal(inserted);
            CPoint expectedEnd = model.EndOfInsert(at, normal);
            log += "; insert " + std::to_string(inserted.size()) + " bytes at (" +
                   std::to_string(at.x) + "," + std::to_string(at.y) + ")";
            int endLine = -1;
            int endChar = -1;
            if (!buffer.InsertString(nullptr, at.y, at.x, inserted, endLine, endChar))
                Fail("insert refused");
            model.text.insert(model.Offset(at), normal);
            model.EndChange();
            if (CPoint(endChar, endLine) != expectedEnd) Fail("end of the insert");
        } else {
            CPoint from = PointFrom(input);
            CPoint to = PointFrom(input);
            if (to.y < from.y || (to.y == from.y && to.x < from.x)) std::swap(from, to);
            log += "; delete (" + std::to_string(from.x) + "," + std::to_string(from.y) + ")-(" +
                   std::to_string(to.x) + "," + std::to_string(to.y) + ")";
            std::size_t a = model.Offset(from);
            std::size_t b = model.Offset(to);
            if (!buffer.DeleteRange(nullptr, from.y, from.x, to.y, to.x)) Fail("delete refused");
            model.text.erase(a, b - a);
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
    run.model.text = Normal(loaded);
    const std::string start = run.model.text;
    run.log = "load " + std::to_string(loaded.size()) + " bytes";
    run.Check();

    for (int step = 0; step < kMostSteps && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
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
