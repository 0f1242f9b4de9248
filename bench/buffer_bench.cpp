// Loading and saving a large file through CTextBuffer, against the floor of reading
// the file and copying it once into new memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bench_report.h"
#include "editor/view/document_coloring.h"
#include "editor/text/text_buffer.h"
#include "files/text_file.h"
#include "html/html_coloring.h"
#include "options/syntax_settings.h"

namespace {

const char* const kFloor = "floor: read file + copy into new memory";
const char* const kLoad = "LoadWholeText";
const char* const kOpen = "open: read the file into the buffer";
const char* const kOpenUnparsed = "open, without the HTML parse state";
const char* const kWriteFloor = "floor: write + fsync";
const char* const kSaveToDisk = "save: write the file to disk";
const char* const kSave = "GetWholeText";
const char* const kUndoLoad = "Undo of the load (deletes every line)";
const char* const kFileSize = "file size";
const char* const kRssAdded = "RSS added by the open";

// A buffer as the program's source window has it: with the HTML parse state attached,
// which parses the lines of a load as the load finds them.
struct HtmlBuffer {
    HtmlBuffer() {
        settings.SetDefaults();
        buffer.InitEmpty(LE_DOS);
        state = CDocumentColoring::Share(buffer, std::make_shared<CHtmlColoring>(settings));
    }
    SyntaxSettings settings;
    CTextBuffer buffer;
    std::shared_ptr<CDocumentColoring> state;
};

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
        // Memory goes back as after an open, so that each read starts as cold as the
        // open it is compared with (a small file's blocks would otherwise be reused).
        state.PauseTiming();
        data.reset();
        copy.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

void Load(benchmark::State& state) {
    const std::string& text = bench::InputText();
    for (auto _ : state) {
        state.PauseTiming();
        auto html = std::make_unique<HtmlBuffer>();
        state.ResumeTiming();

        html->buffer.LoadWholeText(nullptr, text);
        benchmark::DoNotOptimize(html->buffer.LineCount());

        state.PauseTiming();
        html.reset();
        // Hand the freed memory back, so every load starts as cold as the first one
        // in a fresh process (and as the floor, which always gets new memory).
        malloc_trim(0);
        state.ResumeTiming();
    }
}

// What a user's open does: the checked read of the file and the load that keeps the
// bytes read as the lines' storage, the HTML parse state parsing the lines as they are
// found. Without it, the part of the open that is the parse shows.
template <bool parsed>
void Open(benchmark::State& state) {
    const std::string& path = bench::InputPath();
    for (auto _ : state) {
        auto html = std::make_unique<HtmlBuffer>();
        if (!parsed) html->state.reset();
        std::string error;
        if (!LoadDocumentFile(html->buffer, nullptr, path, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(html->buffer.LineCount());
        state.PauseTiming();
        html.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

// Saves go beside the input file, on the same disk.
std::string SavePath() { return bench::InputPath() + ".saved"; }

// The least a save can do: the same bytes in one write, then fsync.
void WriteFloor(benchmark::State& state) {
    const std::string& text = bench::InputText();
    const std::string path = SavePath();
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            state.SkipWithError("cannot create the file to save");
            return;
        }
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    ::unlink(path.c_str());
}

// The document's save over an existing file: the whole text written safely to disk.
void SaveToDisk(benchmark::State& state) {
    CTextBuffer buffer;
    buffer.InitEmpty(LE_DOS);
    buffer.LoadWholeText(nullptr, bench::InputText());
    const std::string path = SavePath();
    std::string error;
    if (!SaveDocumentFile(buffer, path, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!SaveDocumentFile(buffer, path, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    ::unlink(path.c_str());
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
// allocator: resident size before the open and after it.
void MeasureFirstOpen() {
    std::size_t before = bench::ResidentBytes();
    auto html = std::make_unique<HtmlBuffer>();
    CTextBuffer* buffer = &html->buffer;

    auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!LoadDocumentFile(*buffer, nullptr, bench::InputPath(), error))
        throw std::runtime_error("cannot open " + bench::InputPath() + ": " + error);
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::size_t after = bench::ResidentBytes();

    bench::AddFigure(kFileSize, double(std::filesystem::file_size(bench::InputPath())), "MiB");
    bench::AddFigure("lines", buffer->LineCount(), "lines");
    bench::AddFigure("open, first in the process", took.count(), "ms");
    bench::AddFigure(kRssAdded, double(after - before), "MiB");
}

[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark(kFloor, ReadAndCopy)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kLoad, Load)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kOpen, Open<true>)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kOpenUnparsed, Open<false>)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark(kSave, Save)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kWriteFloor, WriteFloor)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kSaveToDisk, SaveToDisk)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kUndoLoad, UndoLoad)->Unit(benchmark::kMillisecond)->MinTime(2);
    bench::AddMeasurement(MeasureFirstOpen);
    bench::AddRatio("open / floor", kOpen, kFloor, 1.2);
    bench::AddRatio("RSS added by the open / file size", kRssAdded, kFileSize, 1.3);
    bench::AddRatio("save to disk / write + fsync", kSaveToDisk, kWriteFloor, 1.5);
    return true;
}();

}  // namespace
