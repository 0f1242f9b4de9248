// Loading and saving a large file through CTextBuffer, against the floor of reading the
// file into new memory; and the floor of a paste of 10 MiB.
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
#include <string>
#include <vector>

#include "bench_report.h"
#include "read_fresh.h"
#include "editor/text/text_buffer.h"
#include "editor/view/document_coloring.h"
#include "files/text_file.h"
#include "html/html_coloring.h"
#include "options/syntax_settings.h"
#include "platform/text_encoding.h"

namespace {

const char* const kFloor = "floor: read(2) into fresh memory";
const char* const kLoad = "LoadWholeText";
const char* const kOpen = "open: read the file into the buffer";
const char* const kOpenUnparsed = "open, without the HTML parse state";
const char* const kWriteFloor = "floor: write + fsync";
const char* const kPasteFloor = "floor: 10 MiB of UTF-16 to UTF-8, lines found, copied";
const char* const kPasteIntoBuffer = "paste of 10 MiB into the buffer, UTF-8 in";
// Measured through the window, where the typing benchmark pastes.
const char* const kPaste = "paste of 10 MiB: to painted";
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

// The least an open must do: read(2) the file into new memory, whose pages the read
// itself brings in.
void ReadFresh(benchmark::State& state) {
    const std::string& path = bench::InputPath();
    for (auto _ : state) {
        std::size_t done = 0;
        std::unique_ptr<char[]> data = bench::ReadFresh(path.c_str(), done);
        if (!data) throw std::runtime_error("cannot open " + path);
        benchmark::DoNotOptimize(data.get());
        benchmark::ClobberMemory();
        // Memory goes back as after an open, so that each read starts as cold as the
        // open it is compared with (a small file's blocks would otherwise be reused).
        state.PauseTiming();
        data.reset();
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

// The least a paste of the middle 10 MiB of the file must do, as the clipboard hands it
// over in UTF-16: narrow it to UTF-8 in new memory (ASCII a unit a byte, anything else
// through a general encoder), find its line breaks, and copy the bytes once more into
// the memory the lines are kept in. Each round in new memory, as a paste is.
void PasteFloor(benchmark::State& state) {
    const std::string& whole = bench::InputText();
    constexpr std::size_t kPaste = 10u << 20;
    if (whole.size() < kPaste) {
        state.SkipWithError("the file is smaller than the paste");
        return;
    }
    const std::string_view piece(whole.data() + (whole.size() - kPaste) / 2, kPaste);
    const std::u16string unicode = DecodeTextUtf16(piece, TextEncoding::Utf8);
    for (auto _ : state) {
        // Room for the most a unit can take (three bytes); only what is written is touched.
        std::unique_ptr<char[]> utf8(new char[3 * unicode.size()]);
        std::size_t n = 0;
        for (std::size_t i = 0; i < unicode.size(); ++i) {
            const char16_t u = unicode[i];
            if (u < 0x80) {
                utf8[n++] = char(u);
            } else {
                std::string bytes;
                AppendUtf8(bytes, u >= 0xD800 && u <= 0xDBFF && i + 1 < unicode.size()
                                      ? 0x10000 + ((char32_t(u) - 0xD800) << 10) +
                                            (char32_t(unicode[++i]) - 0xDC00)
                                      : char32_t(u));
                std::memcpy(utf8.get() + n, bytes.data(), bytes.size());
                n += bytes.size();
            }
        }
        std::vector<std::uint32_t> breaks;
        breaks.reserve(n / 32);
        for (const char* p = utf8.get();
             (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(utf8.get() + n - p))));
             ++p)
            breaks.push_back(std::uint32_t(p - utf8.get()));
        std::unique_ptr<char[]> lines(new char[n]);
        std::memcpy(lines.get(), utf8.get(), n);
        benchmark::DoNotOptimize(lines.get());
        benchmark::DoNotOptimize(breaks.data());
        benchmark::ClobberMemory();
        // Memory goes back, as the open's floor does: a paste gets new memory too, and
        // memory kept from the last round would spare this one its page faults.
        state.PauseTiming();
        utf8.reset();
        lines.reset();
        std::vector<std::uint32_t>().swap(breaks);
        malloc_trim(0);
        state.ResumeTiming();
    }
}

// The buffer's part of that paste: the middle 10 MiB as the clipboard gives it (LF
// breaks, UTF-8 already) inserted in the middle line of the file with the HTML parse
// state attached, then undone untimed.
void PasteIntoBuffer(benchmark::State& state) {
    const std::string& whole = bench::InputText();
    constexpr std::size_t kPaste = 10u << 20;
    if (whole.size() < kPaste) {
        state.SkipWithError("the file is smaller than the paste");
        return;
    }
    const std::string piece =
        ToClipboardText(std::string_view(whole.data() + (whole.size() - kPaste) / 2, kPaste));
    HtmlBuffer html;
    html.buffer.LoadWholeText(nullptr, whole);
    const int middle = html.buffer.LineCount() / 2;
    for (auto _ : state) {
        int endLine = 0;
        int endChar = 0;
        html.buffer.InsertString(nullptr, middle, 0, piece, endLine, endChar);
        state.PauseTiming();
        CPoint caret;
        html.buffer.Undo(caret);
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
// allocator: resident size before the open and after it. The empty document with its
// settings and parse state is there before, as the peers' editors are: making it brings in
// code of its own (the settings' defaults, the colours), some 0.5 MiB of the program's
// pages that no open adds.
void MeasureFirstOpen() {
    auto html = std::make_unique<HtmlBuffer>();
    CTextBuffer* buffer = &html->buffer;
    std::size_t before = bench::ResidentBytes();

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
    benchmark::RegisterBenchmark(kFloor, ReadFresh)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kLoad, Load)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kOpen, Open<true>)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kOpenUnparsed, Open<false>)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark(kSave, Save)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kWriteFloor, WriteFloor)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark(kSaveToDisk, SaveToDisk)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
    benchmark::RegisterBenchmark(kUndoLoad, UndoLoad)->Unit(benchmark::kMillisecond)->MinTime(2);
    benchmark::RegisterBenchmark(kPasteFloor, PasteFloor)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
    benchmark::RegisterBenchmark(kPasteIntoBuffer, PasteIntoBuffer)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
    bench::AddMeasurement(MeasureFirstOpen);
    bench::AddRatio("open / read(2) into fresh memory", kOpen, kFloor, 1.0);
    bench::AddRatio("RSS added by the open / file size", kRssAdded, kFileSize, 1.3);
    bench::AddRatio("save to disk / write + fsync", kSaveToDisk, kWriteFloor, 1.5);
    bench::AddRatio("paste of 10 MiB / its floor", kPaste, kPasteFloor, 3.0);
    return true;
}();

}  // namespace
