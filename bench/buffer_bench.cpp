// Loading and saving a large file through CTextBuffer, against the floor of reading
// the file and copying it once into new memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "bench_report.h"
#include "editor/text_buffer.h"

namespace {

const char* const kFloor = "floor: read file + copy into new memory";
const char* const kLoad = "LoadWholeText";
const char* const kSave = "GetWholeText";
const char* const kUndoLoad = "Undo of the load (deletes every line)";
const char* const kFileSize = "file size";
const char* const kRssAdded = "RSS added by the load (read buffer freed)";

void ReadAndCopy(benchmark::State& state) {
    const std::string& path = bench::InputPath();
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) throw std::runtime_error("cannot open " + path);
        std::fseek(f, 0, SEEK_END);
        std::size_t size = std::size_t(std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        std::unique_ptr<char[]> data(new char[size]);
        std::size_t got = std::fread(data.get(), 1, size, f);
        std::fclose(f);
        std::unique_ptr<char[]> copy(new char[size]);
        std::memcpy(copy.get(), data.get(), got);
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
}

void Load(benchmark::State& state) {
    const std::string& text = bench::InputText();
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = std::make_unique<CTextBuffer>();
        buffer->InitEmpty(LE_DOS);
        state.ResumeTiming();

        buffer->LoadWholeText(nullptr, text);
        benchmark::DoNotOptimize(buffer->LineCount());

        state.PauseTiming();
        buffer.reset();
        // Hand the freed memory back, so every load starts as cold as the first one
        // in a fresh process (and as the floor, which always gets new memory).
        malloc_trim(0);
        state.ResumeTiming();
    }
}

void Save(benchmark::State& state) {
    const std::string& text = bench::InputText();
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, text);
    if (buffer.GetWholeText() != text) {
        state.SkipWithError("GetWholeText does not give back the loaded CR LF text");
        return;
    }
    for (auto _ : state) {
        std::string whole = buffer.GetWholeText();
        benchmark::DoNotOptimize(whole.data());
    }
}

void UndoLoad(benchmark::State& state) {
    const std::string& text = bench::InputText();
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, text);
    CPoint caret;
    for (auto _ : state) {
        buffer.Undo(caret);
        benchmark::DoNotOptimize(buffer.LineCount());
        state.PauseTiming();
        buffer.Redo(caret);
        state.ResumeTiming();
    }
}

// Memory is measured once, in the fresh process, before any timed loop has warmed the
// allocator: resident size before reading the file and after loading it with the
// read buffer freed again.
void MeasureFirstLoad() {
    std::size_t before = bench::ResidentBytes();
    auto buffer = std::make_unique<CTextBuffer>();
    buffer->InitEmpty(LE_DOS);
    std::string text = bench::ReadWholeFile(bench::InputPath());
    double size = double(text.size());

    auto start = std::chrono::steady_clock::now();
    buffer->LoadWholeText(nullptr, text);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;

    std::string().swap(text);
    std::size_t after = bench::ResidentBytes();

    bench::AddFigure(kFileSize, size, "MiB");
    bench::AddFigure("lines", buffer->LineCount(), "lines");
    bench::AddFigure("LoadWholeText, first in the process", took.count(), "ms");
    bench::AddFigure(kRssAdded, double(after - before), "MiB");
}

[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark(kFloor, ReadAndCopy)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kLoad, Load)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kSave, Save)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kUndoLoad, UndoLoad)->Unit(benchmark::kMillisecond)->MinTime(2);
    bench::AddMeasurement(MeasureFirstLoad);
    bench::AddRatio("load / floor", kLoad, kFloor, 4.0);
    bench::AddRatio("RSS added by the load / file size", kRssAdded, kFileSize, 2.5);
    return true;
}();

}  // namespace
