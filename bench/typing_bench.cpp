// Typing into a huge file in the HTML source view: each key is a real key event sent to
// the window, timed until the window has painted what the key changed. The caret sits at
// the top, in the middle (also with the recovery journal on, and in a tag's name) and at
// the end of the 100 MB file, and in the middle of a 1 MB line; Enter and a 10 MiB paste
// with its undo in the middle of the file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/document/document_journal.h"
#include "bench_report.h"
#include "editor/text/text_buffer.h"
#include "editor/view/text_view.h"
#include "view_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeystrokes = 200;
constexpr int kEnters = 50;
// Keys are timed in microseconds: most take well under a tenth of a millisecond.
constexpr double kMedianTargetUs = 100.0;
constexpr double kMaximumTargetUs = 2000.0;
constexpr double kEnterMedianTargetUs = 500.0;
constexpr double kEnterMaximumTargetUs = 5000.0;
// A line of a megabyte is measured at each key; its targets are its own.
constexpr double kLongLineMedianTargetUs = 2000.0;
constexpr double kLongLineMaximumTargetUs = 20000.0;

// Copies `text` into memory just allocated, as a copy of the whole text must.
double CopyFloorMs(const std::string& text) {
    auto start = Clock::now();
    std::unique_ptr<char[]> to(new char[text.size()]);
    std::memcpy(to.get(), text.data(), text.size());
    benchmark::DoNotOptimize(to.get());
    return bench::MillisecondsSince(start);
}

// With `quotes`, every other key is a double quote, which changes the parse state of
// the rest of the line (and often of the lines below) each time.
void TypeAt(bench::ViewHarness& h, const std::string& where, CPoint at, bool quotes = false) {
    if (!bench::CaseWanted("typing " + where)) return;
    h.PlaceCaret(at);
    h.TakePaintedRows();
    std::vector<double> keys;
    keys.reserve(kKeystrokes);
    for (int i = 0; i < kKeystrokes; ++i) {
        bool quote = quotes && i % 2 == 0;
        char letter = quote ? '"' : char('a' + i % 26);
        auto start = Clock::now();
        h.Key(quote ? Qt::Key_QuoteDbl : Qt::Key(Qt::Key_A + i % 26), Qt::NoModifier,
              QString(QChar(letter)));
        h.PaintPending();
        keys.push_back(bench::MillisecondsSince(start) * 1000.0);
    }
    const std::string p = "typing " + where + ": ";
    bench::AddFigure(p + "key to painted, median", bench::Median(keys), "us");
    bench::AddFigure(p + "key to painted, maximum", bench::Maximum(keys), "us");
    bench::AddFigure(p + "painted per key, px of window height", h.TakePaintedRows() / kKeystrokes,
                     "px");
    const std::string t =
        where.starts_with("1 MB line") ? "target: long-line key " : "target: key ";
    bench::AddRatio(p + "median / target", p + "key to painted, median", t + "median", 1.0);
    bench::AddRatio(p + "maximum / target", p + "key to painted, maximum", t + "maximum", 1.0);
}

// Enter in the middle of the text: every line below gets a new number, which must cost
// nothing per line below.
void EnterAt(bench::ViewHarness& h, const std::string& where, CPoint at) {
    if (!bench::CaseWanted("Enter " + where)) return;
    h.PlaceCaret(at);
    h.TakePaintedRows();
    std::vector<double> keys;
    for (int i = 0; i < kEnters; ++i) {
        auto start = Clock::now();
        h.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        h.PaintPending();
        keys.push_back(bench::MillisecondsSince(start) * 1000.0);
    }
    const std::string p = "Enter " + where + ": ";
    bench::AddFigure(p + "key to painted, median", bench::Median(keys), "us");
    bench::AddFigure(p + "key to painted, maximum", bench::Maximum(keys), "us");
    bench::AddFigure(p + "painted per key, px of window height", h.TakePaintedRows() / kEnters,
                     "px");
    bench::AddRatio(p + "median / target", p + "key to painted, median", "target: Enter median",
                    1.0);
    bench::AddRatio(p + "maximum / target", p + "key to painted, maximum", "target: Enter maximum",
                    1.0);
}

// Ctrl+V of the middle 10 MiB of the file at the start of its middle line, then Ctrl+Z,
// each until painted: the clipboard holds the text as the desktop's clipboard would.
void PasteAndUndo(bench::ViewHarness& h, CPoint at) {
    if (!bench::CaseWanted("paste of 10 MiB")) return;
    const std::string& whole = bench::InputText();
    constexpr std::size_t kPaste = 10u << 20;
    if (whole.size() < kPaste) return;
    const std::string_view piece(whole.data() + (whole.size() - kPaste) / 2, kPaste);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(piece.data(), qsizetype(piece.size())));
    h.PlaceCaret(at);
    auto start = Clock::now();
    h.Key(Qt::Key_V, Qt::ControlModifier);
    h.PaintPending();
    bench::AddFigure("paste of 10 MiB: to painted", bench::MillisecondsSince(start), "ms");
    start = Clock::now();
    h.Key(Qt::Key_Z, Qt::ControlModifier);
    h.PaintPending();
    bench::AddFigure("undo of the 10 MiB paste: to painted", bench::MillisecondsSince(start), "ms");
}

// The character boundary nearest before the middle of a line; the last line stands in for
// one past the end, so a short input still has a place to type.
CPoint MiddleOf(CTextBuffer& buffer, int line) {
    line = std::min(line, buffer.LineCount() - 1);
    std::string_view text = buffer.Line(line);
    return CPoint(CharStartAt(text, int(text.size()) / 2, buffer.Encoding()), line);
}

// Just after "<d" of the first "<div" at or below `line` (the line's middle when there is
// none): each key then changes a tag's name, whose partner the view looks for.
CPoint InTagNameFrom(CTextBuffer& buffer, int line) {
    for (int l = line; l < buffer.LineCount() && l < line + 10000; ++l) {
        std::size_t at = buffer.Line(l).find("<div");
        if (at != std::string_view::npos) return CPoint(int(at) + 2, l);
    }
    return MiddleOf(buffer, line);
}

void MeasureTyping() {
    if (!QApplication::instance()) return;
    bench::AddFigure("target: key median", kMedianTargetUs, "us");
    bench::AddFigure("target: key maximum", kMaximumTargetUs, "us");
    bench::AddFigure("target: Enter median", kEnterMedianTargetUs, "us");
    bench::AddFigure("target: long-line key median", kLongLineMedianTargetUs, "us");
    bench::AddFigure("target: long-line key maximum", kLongLineMaximumTargetUs, "us");
    bench::AddFigure("target: Enter maximum", kEnterMaximumTargetUs, "us");
    if (bench::CaseWanted("typing file") || bench::CaseWanted("Enter file") ||
        bench::CaseWanted("paste of 10 MiB")) {
        bench::ViewHarness h(true);
        h.Load(bench::InputText());
        h.PaintAll();
        CTextBuffer& b = h.Buffer();
        int last = b.LineCount() - 1;
        const int middle = b.LineCount() / 2;
        const std::string middleText(b.Line(middle));
        TypeAt(h, "file top", CPoint(0, 0));
        TypeAt(h, "file middle", MiddleOf(b, middle));
        TypeAt(h, "file end", CPoint(b.LineLength(last), last));
        if (bench::CaseWanted("typing file middle, recovery journal on")) {
            // The same keys at the same place of the same text, with the document's recovery
            // journal following them as the program runs: the first key starts the journal,
            // the rest go to its thread. Ctrl+Z first takes the middle line back to what it
            // was, as a key's cost differs from line to line by more than the journal adds.
            for (int i = 0; i < 2 * kKeystrokes && b.Line(middle) != middleText; ++i)
                h.Key(Qt::Key_Z, Qt::ControlModifier);
            h.PaintPending();
            QTemporaryDir folder;
            FileIdentity file;
            file.known = true;
            file.size = bench::InputText().size();
            DocumentJournal journal(b, QDir(folder.path()).filePath("journals").toStdString());
            journal.SetFile("/bench/input.html", file);
            TypeAt(h, "file middle, recovery journal on", MiddleOf(b, middle));
            // A journal that never started, or could not write, would make the row a copy
            // of the plain one.
            std::string error;
            if (!journal.Active() || !journal.Sync(error))
                std::fprintf(stderr, "warning: the recovery journal did not follow the keys: %s\n",
                             error.c_str());
            // What a pause costs once, when the journal is rewritten as the whole text, beside
            // its floor: the same bytes memcpy'd into memory just allocated, as the copy fills
            // a string of its own. One after the other, three times, medians: the allocator
            // then gives both the same kind of memory (below its mmap threshold, which rises
            // to 32 MiB, pages it already has; above it, fresh pages).
            std::vector<double> copies;
            std::vector<double> floors;
            for (int i = 0; i < 3; ++i) {
                floors.push_back(CopyFloorMs(bench::InputText()));
                auto start = Clock::now();
                const JournalText whole = JournalTextOf(b);
                copies.push_back(bench::MillisecondsSince(start));
            }
            bench::AddFigure("floor: memcpy of the text into memory just allocated",
                             bench::Median(floors), "ms");
            bench::AddFigure("recovery journal: copy of the whole text for a snapshot",
                             bench::Median(copies), "ms");
        }
        TypeAt(h, "file middle, in a tag's name", InTagNameFrom(b, middle + 3));
        EnterAt(h, "file middle", MiddleOf(b, b.LineCount() / 2));
        PasteAndUndo(h, CPoint(0, b.LineCount() / 2));
    }
    if (bench::CaseWanted("typing 100 MB UTF-8")) {
        bench::ViewHarness h(true);
        h.Load(bench::Utf8InputText());
        h.PaintAll();
        CTextBuffer& b = h.Buffer();
        TypeAt(h, "100 MB UTF-8 middle", MiddleOf(b, b.LineCount() / 2));
    }
    if (!bench::LongLinesPath().empty() && bench::CaseWanted("typing 1 MB line")) {
        bench::ViewHarness h(true);
        h.Load(bench::LongLinesText());
        h.PaintAll();
        CTextBuffer& b = h.Buffer();
        TypeAt(h, "1 MB line middle", MiddleOf(b, b.LineCount() / 2));
        TypeAt(h, "1 MB line middle, every other key a quote", MiddleOf(b, b.LineCount() / 2 + 1),
               true);
    }
}

const bool kRegistered = [] {
    bench::AddMeasurement(MeasureTyping);
    return true;
}();

}  // namespace
