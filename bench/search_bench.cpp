// F3 for a text that is not in the 100 MB file, from the top with wrap, against the
// floors of one pass over the same bytes: memmem (match case) and a scan that folds the
// case of every byte.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "bench_report.h"
#include "buffer_lines.h"
#include "editor/text/text_buffer.h"
#include "editor/search/text_search.h"

namespace {

const char* const kAbsent = "tagvane-absent";
const char* const kMemmem = "floor: memmem over the file";
const char* const kFoldScan = "floor: case-folding scan over the file";
const char* const kFindCase = "F3, absent text, match case, wrap";
const char* const kFindFold = "F3, absent text, any case, wrap";

using bench::BufferLines;

const CTextBuffer& LoadedBuffer() {
    static const std::unique_ptr<CTextBuffer> buffer = [] {
        auto loaded = std::make_unique<CTextBuffer>();
        loaded->InitEmpty();
        loaded->LoadWholeText(nullptr, bench::InputText());
        return loaded;
    }();
    return *buffer;
}

void Memmem(benchmark::State& state) {
    const std::string& text = bench::InputText();
    const std::size_t n = std::strlen(kAbsent);
    for (auto _ : state) benchmark::DoNotOptimize(memmem(text.data(), text.size(), kAbsent, n));
}

// The least a search that ignores case must do: look at every byte once, folded.
void FoldScan(benchmark::State& state) {
    const std::string& text = bench::InputText();
    const char first = char(std::toupper(kAbsent[0]));
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const char c : text)
            hits += char(std::toupper(static_cast<unsigned char>(c))) == first;
        benchmark::DoNotOptimize(hits);
    }
}

void Find(benchmark::State& state, std::uint32_t flags) {
    const BufferLines lines(LoadedBuffer());
    for (auto _ : state) {
        CPoint found;
        const bool ok = LocateText(lines, kAbsent, CPoint(0, 0), flags, true, found);
        benchmark::DoNotOptimize(ok);
        if (ok) state.SkipWithError("the absent text was found");
    }
}

[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark(kMemmem, Memmem)->Unit(benchmark::kMillisecond)->MinTime(1);
    benchmark::RegisterBenchmark(kFoldScan, FoldScan)->Unit(benchmark::kMillisecond)->MinTime(1);
    benchmark::RegisterBenchmark(kFindCase, Find, SF_MATCHCASE)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
    benchmark::RegisterBenchmark(kFindFold, Find, 0u)->Unit(benchmark::kMillisecond)->MinTime(1);
    bench::AddRatio("F3 match case / memmem", kFindCase, kMemmem, 5.0);
    bench::AddRatio("F3 any case / case-folding scan", kFindFold, kFoldScan, 5.0);
    return true;
}();

}  // namespace
