// The text view on a huge file, in a real window on the offscreen platform: the first
// paint after a load, Ctrl+End (which parses every line above the last for its cookie),
// a page down, a change of tab width, and what the per-line caches weigh afterwards. Run
// on the input file (rows "file: "), on it as UTF-8 and on the file of 1 MB lines.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_report.h"
#include "editor/text/buffer_view.h"
#include "editor/view/text_view.h"
#include "view_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFirstPaintTargetMs = 20.0;
// Ctrl+End on a fresh text of 100 MiB (the cookie pass may take about twice as long as
// one pass over the bytes), and as much again per 100 MiB beyond. A smaller text has the
// same bound: painting the last page alone takes a few milliseconds, more than a share
// in proportion to a 10 MiB text would leave.
constexpr double kTextEndTargetMsPer100MiB = 20.0;
constexpr int kTextEndRuns = 3;
constexpr int kPageDowns = 20;

void Target(const std::string& name, double ms) { bench::AddFigure(name, ms, "ms"); }

double TextEndTargetMs(std::size_t bytes) {
    return kTextEndTargetMsPer100MiB *
           std::max(1.0, double(bytes) / double(std::size_t(100) << 20));
}

// Ctrl+End on a view that has just been given the text (no cookie known below the
// first page), until the last page is painted. The median of a few runs, each on the
// text loaded again, so that none finds the parse state of the one before.
double TextEndMs(bench::ViewHarness& h, const std::string& text) {
    std::vector<double> runs;
    for (int i = 0; i < kTextEndRuns; ++i) {
        h.Load(text);
        h.PaintAll();
        h.PaintPending();
        auto start = Clock::now();
        h.Key(Qt::Key_End, Qt::ControlModifier);
        h.PaintPending();
        runs.push_back(bench::MillisecondsSince(start));
    }
    return bench::Median(runs);
}

void MeasureFile(const std::string& label, const std::string& text) {
    if (!bench::CaseWanted(label + ": ")) return;
    const std::string p = label + ": ";
    {
        bench::ViewHarness h(true);
        auto start = Clock::now();
        h.Load(text);
        double load = bench::MillisecondsSince(start);
        start = Clock::now();
        h.PaintAll();
        h.PaintPending();
        double firstPaint = bench::MillisecondsSince(start);
        bench::AddFigure(p + "LoadWholeText, view attached", load, "ms");
        bench::AddFigure(p + "first paint after the load", firstPaint, "ms");

        // What the view itself does inside the load: reset and set its scroll bars.
        start = Clock::now();
        h.View().OnBufferChanged(nullptr, nullptr, UF_RESET, 0);
        bench::AddFigure(p + "view's reset on a new text (in the load)",
                         bench::MillisecondsSince(start), "ms");
        h.PaintAll();
        h.PaintPending();

        std::vector<double> pages;
        for (int i = 0; i < kPageDowns; ++i) {
            start = Clock::now();
            h.Key(Qt::Key_PageDown);
            h.PaintPending();
            pages.push_back(bench::MillisecondsSince(start));
        }
        bench::AddFigure(p + "page down to painted, median", bench::Median(pages), "ms");

        start = Clock::now();
        h.PaintAll();
        bench::AddFigure(p + "full repaint of the window", bench::MillisecondsSince(start), "ms");

        // A new tab width from Options: every width and column mark made again, the widest
        // line found again for the bar, and the window painted.
        for (int width : {8, 4}) {
            start = Clock::now();
            h.View().SetTabSize(width);
            h.PaintPending();
            bench::AddFigure(p + "tab width " + std::to_string(width) + ": laid out and painted",
                             bench::MillisecondsSince(start), "ms");
        }

        bench::AddFigure(p + "Ctrl+End to painted, HTML view", TextEndMs(h, text), "ms");
        bench::AddFigure(p + "caches after Ctrl+End", double(h.CacheBytes()), "MiB");
    }
    {
        bench::ViewHarness h(false);
        h.Load(text);
        auto start = Clock::now();
        h.PaintAll();
        h.PaintPending();
        bench::AddFigure(p + "first paint after the load, plain view",
                         bench::MillisecondsSince(start), "ms");
        bench::AddFigure(p + "Ctrl+End to painted, plain view", TextEndMs(h, text), "ms");
    }
    bench::AddRatio(p + "first paint / target", p + "first paint after the load",
                    "target: first paint", 1.0);
    // The target scales with the text.
    const std::string target = p + "target: Ctrl+End";
    Target(target, TextEndTargetMs(text.size()));
    bench::AddRatio(p + "Ctrl+End HTML / target", p + "Ctrl+End to painted, HTML view", target,
                    1.0);
    bench::AddRatio(p + "Ctrl+End plain / target", p + "Ctrl+End to painted, plain view", target,
                    1.0);
}

const bool kRegistered = [] {
    bench::AddMeasurement([] {
        if (!QApplication::instance()) return;
        Target("target: first paint", kFirstPaintTargetMs);
        MeasureFile("file", bench::InputText());
        if (bench::CaseWanted("100 MB UTF-8: "))
            MeasureFile("100 MB UTF-8", bench::Utf8InputText());
        if (!bench::LongLinesPath().empty()) MeasureFile("1 MB lines", bench::LongLinesText());
    });
    return true;
}();

}  // namespace
