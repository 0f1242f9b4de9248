// F3 for a text that is not in the 100 MB file, from the top with wrap, against the
// floors of one pass over the same bytes: memmem (match case), and memmem over blocks of
// 64 KiB folded to upper case one after another (any case).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_report.h"
#include "buffer_lines.h"
#include "editor/search/text_search.h"
#include "editor/text/text_buffer.h"

namespace {

const char* const kAbsent = "tagvane-absent";
const char* const kMemmem = "floor: memmem over the file";
const char* const kFoldScan = "floor: fold 64 KiB blocks, memmem each";
const char* const kReadOnce = "floor of any scan: memchr of a byte not in the file";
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

// How fast the bytes come in at all, from the caches or from memory: the growth of any
// scan of the whole text with the file's size is judged beside this one's.
void ReadOnce(benchmark::State& state) {
    const std::string& text = bench::InputText();
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(text.data(), '\0', text.size()));
}

// The least a search that ignores case must do: each block of the text folded once
// (a to z as A to Z, in a loop the compiler turns into vector code) and scanned
// by memmem, the blocks overlapping by all but one byte of the text.
void FoldScan(benchmark::State& state) {
    const std::string& text = bench::InputText();
    std::string what = kAbsent;
    for (char& c : what) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t n = what.size();
    constexpr std::size_t kBlock = 64 * 1024;
    std::vector<char> folded(kBlock);
    for (auto _ : state) {
        const void* hit = nullptr;
        for (std::size_t pos = 0; !hit && pos + n <= text.size(); pos += kBlock - (n - 1)) {
            const std::size_t count = std::min(kBlock, text.size() - pos);
            const unsigned char* __restrict from =
                reinterpret_cast<const unsigned char*>(text.data() + pos);
            unsigned char* __restrict to = reinterpret_cast<unsigned char*>(folded.data());
            for (std::size_t i = 0; i < count; ++i)
                to[i] = from[i] ^ (std::uint8_t(from[i] - 'a') < 26 ? 0x20 : 0);
            hit = memmem(folded.data(), count, what.data(), n);
            if (pos + count == text.size()) break;
        }
        benchmark::DoNotOptimize(hit);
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
    benchmark::RegisterBenchmark(kReadOnce, ReadOnce)->Unit(benchmark::kMillisecond)->MinTime(1);
    benchmark::RegisterBenchmark(kFindCase, Find, SF_MATCHCASE)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
    benchmark::RegisterBenchmark(kFindFold, Find, 0u)->Unit(benchmark::kMillisecond)->MinTime(1);
    bench::AddRatio("F3 match case / memmem", kFindCase, kMemmem, 1.5);
    bench::AddRatio("F3 any case / folded blocks + memmem", kFindFold, kFoldScan, 1.5);
    return true;
}();

}  // namespace
