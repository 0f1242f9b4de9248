// Replace All of a tag name that occurs about a million times in the 100 MB file, its Undo
// and its Redo, and the memory its undo step keeps per replacement. One run each in the
// fresh process: the text is changed by it.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_report.h"
#include "buffer_lines.h"
#include "editor/text/text_buffer.h"
#include "editor/search/text_search.h"

namespace {

using bench::BufferLines;

// Runs the step exactly once and returns fractional milliseconds; the steady clock keeps a change
// of system time out of the result.
double MillisecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The three timings depend on their order: Undo needs the replaced text, and Redo needs the text
// Undo has just restored.
void MeasureReplaceAll() {
    auto buffer = std::make_unique<CTextBuffer>();
    buffer->InitEmpty();
    buffer->LoadWholeText(nullptr, bench::InputText());
    const BufferLines lines(*buffer);
    // "span" is the commonest tag name of the generated documentation.
    const TextMatcher matcher("span", SF_WHOLEWORD);
    const int last = buffer->LineCount() - 1;
    std::size_t count = 0;
    const double replace = MillisecondsOf([&] {
        // The search runs inside the timed step, so the figure covers finding the places as well
        // as replacing them.
        std::vector<CPoint> at = FindAllInRange(lines, matcher, CPoint(0, 0),
                                                CPoint(buffer->LineLength(last), last));
        // Counted before the move below, which gives the vector away.
        count = at.size();
        // The 4 is the length of "span" and must change with the matcher's word; each replacement
        // makes the text two bytes longer.
        buffer->ReplaceOccurrences(nullptr, std::move(at), 4, "strong");
    });
    // Without a match there is no batch to read, and the divisions by the count below would be by
    // zero.
    if (count == 0) return;
    const ReplaceBatch& batch = *buffer->UndoEntries().back().batch;
    // Capacity rather than size, so that the vectors' unused room counts as memory kept.
    const double kept = double(batch.at.capacity() * sizeof(CPoint) + batch.oldBytes.capacity());
    CPoint caret;
    const double undo = MillisecondsOf([&] { buffer->Undo(caret); });
    const double redo = MillisecondsOf([&] { buffer->Redo(caret); });
    // For 500,000 replacements this is 0.5, so 400 ms is reported as 800 ms per million.
    const double millions = double(count) / 1e6;
    std::printf("Replace All: %zu replacements\n", count);
    bench::AddFigure("Replace All, per million replacements", replace / millions, "ms");
    bench::AddFigure("Undo of Replace All, per million", undo / millions, "ms");
    bench::AddFigure("Redo of Replace All, per million", redo / millions, "ms");
    bench::AddFigure("Replace All undo bytes per replacement (old text included)",
                     kept / double(count), "B");
    bench::AddFigure("Replace All undo bytes per replacement, beyond the old text",
                     (kept - double(batch.oldBytes.size())) / double(count), "B");
    // The limits are added as figures because AddRatio takes both its sides by name; the strings
    // must match exactly.
    bench::AddFigure("one second", 1000.0, "ms");
    bench::AddFigure("64 bytes", 64.0, "B");
    bench::AddRatio("Replace All per million / 1 s", "Replace All, per million replacements",
                    "one second", 1.0);
    bench::AddRatio("Undo per million / 1 s", "Undo of Replace All, per million", "one second",
                    1.0);
    bench::AddRatio("Redo per million / 1 s", "Redo of Replace All, per million", "one second",
                    1.0);
    bench::AddRatio("Undo bytes beyond the text / 64 B",
                    "Replace All undo bytes per replacement, beyond the old text", "64 bytes", 1.0);
}

// Initialising this constant registers the measurement before main runs.
[[maybe_unused]] const bool registered = [] {
    bench::AddMeasurement(MeasureReplaceAll);
    return true;
}();

}  // namespace
