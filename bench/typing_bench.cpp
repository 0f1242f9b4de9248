// Typing into a huge file in the HTML source view: each key is a real key event sent to
// the window, timed until the window has painted what the key changed. The caret sits at
// the top, in the middle and at the end of the 100 MB file, and in the middle of a 1 MB
// line. Enter in the middle of the 100 MB file is shown beside them.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_report.h"
#include "editor/text_buffer.h"
#include "editor/text_view.h"
#include "view_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeystrokes = 200;
constexpr int kEnters = 50;
// Keys are timed in microseconds: most take well under a tenth of a millisecond.
constexpr double kMedianTargetUs = 2000.0;
constexpr double kMaximumTargetUs = 20000.0;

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
    bench::AddRatio(p + "median / target", p + "key to painted, median", "target: key median", 1.0);
    bench::AddRatio(p + "maximum / target", p + "key to painted, maximum", "target: key maximum",
                    1.0);
}

// Enter in the middle of the text: every line below moves, so the per-line caches are
// rebuilt from there on. Shown for comparison, without a target.
void EnterAt(bench::ViewHarness& h, const std::string& where, CPoint at) {
    if (!bench::CaseWanted("Enter " + where)) return;
    h.PlaceCaret(at);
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
}

// The character boundary nearest before the middle of a line.
CPoint MiddleOf(CTextBuffer& buffer, int line) {
    std::string_view text = buffer.Line(line);
    return CPoint(CharStartAt(text, int(text.size()) / 2, buffer.Encoding()), line);
}

void MeasureTyping() {
    if (!QApplication::instance()) return;
    bench::AddFigure("target: key median", kMedianTargetUs, "us");
    bench::AddFigure("target: key maximum", kMaximumTargetUs, "us");
    if (bench::CaseWanted("typing 100 MB") || bench::CaseWanted("Enter 100 MB")) {
        bench::ViewHarness h(true);
        h.Load(bench::InputText());
        h.PaintAll();
        CTextBuffer& b = h.Buffer();
        int last = b.LineCount() - 1;
        TypeAt(h, "100 MB top", CPoint(0, 0));
        TypeAt(h, "100 MB middle", MiddleOf(b, b.LineCount() / 2));
        TypeAt(h, "100 MB end", CPoint(b.LineLength(last), last));
        EnterAt(h, "100 MB middle", MiddleOf(b, b.LineCount() / 2));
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
