// The HTML line parser: the cookie-only pass over a whole large file (what Ctrl+End on
// a fresh document costs) beside one plain pass over its bytes (the floor it can get
// near), and the drawing pass over typical lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bench_report.h"
#include "editor/view/text_block.h"
#include "html/html_parser.h"
#include "options/syntax_settings.h"

namespace {

// The whole file, per 100 MiB of it: what Ctrl+End may spend in all.
constexpr double kCookiePassTargetMsPer100MiB = 20.0;
constexpr int kFloorRuns = 5;
// Lines per call of the pass over many lines, as the document's parse state makes them.
constexpr std::size_t kBatchLines = 256;
constexpr std::size_t kGeneratedBytes = std::size_t(100) << 20;
constexpr std::size_t kDrawnLines = 10000;

struct LineSpan {
    std::size_t offset;
    int length;
};

struct Corpus {
    std::string generated;  // only when no input file is given
    std::string_view text;
    std::vector<LineSpan> lines;
    // Typical lines to draw, spread over the text, each with the cookie before it.
    std::vector<LineSpan> drawn;
    std::vector<std::uint32_t> drawnCookies;
    SyntaxSettings settings;
};

// Plausible page text: nested tags with attributes, text, comments (some spanning
// lines), scripts with strings; CR LF breaks like the files the editor writes.
std::string GenerateHtml(std::size_t size) {
    static const char* const kLines[] = {
        "<tr><td align=center class=\"cell\">%</td><td b>two</td></tr>",
        "  <p>Some <b>bold</b> and <i>italic</i> text with a <a href=\"page.html\">link</a>.</p>",
        "<div id=\"main\" style=\"margin: 0 auto; width: 80%\">",
        "    plain text of a paragraph that goes on for a while without any markup at all",
        "<!-- a comment on one line -->",
        "<!-- a comment that starts here",
        "   and goes on <b>here</b> with \"quotes\"",
        "-->",
        "<img src=\"images/picture.png\" width=320 height=200 alt=\"A picture\">",
        "<script>var s = \"a string\"; if (a < b && c > d) { f(\"x\"); }</script>",
        "<span class=\"note\">unknown tags stay plain</span><br>",
        "",
        "<table border=0 cellpadding=2 cellspacing=0 width=\"100%\">",
        "</table></div>",
    };
    constexpr std::size_t kCount = sizeof kLines / sizeof kLines[0];
    std::mt19937 rng(42);
    std::uniform_int_distribution<std::size_t> pick(0, kCount - 1);
    std::string text;
    text.reserve(size + 200);
    while (text.size() < size) {
        text += kLines[pick(rng)];
        text += "\r\n";
    }
    return text;
}

// Lines as the buffer holds them: CR breaks, CR LF counts once, LF is a character.
std::vector<LineSpan> SplitLines(std::string_view text) {
    std::vector<LineSpan> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') continue;
        lines.push_back({start, static_cast<int>(i - start)});
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back({start, static_cast<int>(text.size() - start)});
    return lines;
}

std::uint32_t EndCookie(std::uint32_t cookie, const Corpus& corpus, const LineSpan& line) {
    int unused = 0;
    return ColorizeHtmlLine(cookie, corpus.text.data() + line.offset, line.length, nullptr, unused,
                            corpus.settings);
}

const Corpus& GetCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        const char* path = std::getenv("TAGVANE_BENCH_FILE");
        if (path && *path) {
            c.text = bench::InputText();
        } else {
            c.generated = GenerateHtml(kGeneratedBytes);
            c.text = c.generated;
        }
        c.lines = SplitLines(c.text);
        SyntaxSettings::ResetTags(c.settings.tagNames);

        std::size_t nonEmpty = 0;
        for (const LineSpan& line : c.lines) nonEmpty += line.length > 0;
        std::size_t stride = nonEmpty > kDrawnLines ? nonEmpty / kDrawnLines : 1;
        std::uint32_t cookie = 0;
        std::size_t seen = 0;
        for (const LineSpan& line : c.lines) {
            if (line.length > 0 && seen++ % stride == 0 && c.drawn.size() < kDrawnLines) {
                c.drawn.push_back(line);
                c.drawnCookies.push_back(cookie);
            }
            cookie = EndCookie(cookie, c, line);
        }
        return c;
    }();
    return corpus;
}

// How often `c` occurs in `text`, sixteen bytes at a time as the cookie pass reads.
std::size_t CountByte(std::string_view text, char c) {
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Per-lane counters, added up before any of them can pass 255.
    const __m128i wanted = _mm_set1_epi8(c);
    while (i + 16 <= text.size()) {
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= text.size(); ++k, i += 16) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, wanted));
        }
        __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += std::size_t(_mm_cvtsi128_si32(sums)) +
                 std::size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; i < text.size(); ++i) count += text[i] == c;
    return count;
}

// Loads the text before any timing, and states the target.
const bool kRegistered = [] {
    bench::AddMeasurement([] {
        const Corpus& corpus = GetCorpus();
        bench::AddFigure("html corpus size", double(corpus.text.size()), "MiB");
        bench::AddFigure("html corpus lines", double(corpus.lines.size()), "lines");
        bench::AddFigure("html cookie pass target",
                         kCookiePassTargetMsPer100MiB * double(corpus.text.size()) /
                             double(std::size_t(100) << 20),
                         "ms");
        // One pass over every byte of the text, counting one of them: what reading the
        // text costs at least.
        std::vector<double> runs;
        for (int i = 0; i < kFloorRuns; ++i) {
            auto start = std::chrono::steady_clock::now();
            std::size_t count = CountByte(corpus.text, '"');
            benchmark::DoNotOptimize(count);
            runs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::nth_element(runs.begin(), runs.begin() + kFloorRuns / 2, runs.end());
        bench::AddFigure("floor: one byte pass", runs[kFloorRuns / 2], "ms");
        bench::AddRatio("html cookie pass / target", "BM_HtmlCookiePassWholeFile",
                        "html cookie pass target", 1.0);
    });
    return true;
}();

// The view's cookie cache filling up from the first line to the last, a batch of lines
// per call as the document's parse state does it.
void BM_HtmlCookiePassWholeFile(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    std::vector<LineRef> batch(kBatchLines);
    std::vector<std::uint32_t> cookies(corpus.lines.size());
    for (auto _ : state) {
        std::uint32_t cookie = 0;
        for (std::size_t i = 0; i < corpus.lines.size(); i += kBatchLines) {
            std::size_t n = std::min(kBatchLines, corpus.lines.size() - i);
            for (std::size_t k = 0; k < n; ++k) {
                const LineSpan& line = corpus.lines[i + k];
                // As a loaded text's lines: the rest of the text may be read.
                batch[k] =
                    LineRef{corpus.text.data() + line.offset, line.length,
                            int(std::min(corpus.text.size() - line.offset, std::size_t(INT_MAX)))};
            }
            HtmlLineEndCookies(cookie, batch.data(), int(n), cookies.data() + i);
            cookie = cookies[i + n - 1];
        }
        benchmark::DoNotOptimize(cookie);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(corpus.text.size()));
}
BENCHMARK(BM_HtmlCookiePassWholeFile)->Unit(benchmark::kMillisecond);

// The same reading no more than 256 or 128 bits at a time, as on processors without the
// widest vectors (the row above reads as wide as this one's processor allows).
void CookiePassReadingAtMost(benchmark::State& state, int bits) {
    LimitHtmlCookiePassReading(bits);
    BM_HtmlCookiePassWholeFile(state);
    LimitHtmlCookiePassReading(512);
}
void BM_HtmlCookiePassWholeFile256(benchmark::State& state) { CookiePassReadingAtMost(state, 256); }
BENCHMARK(BM_HtmlCookiePassWholeFile256)->Unit(benchmark::kMillisecond);
void BM_HtmlCookiePassWholeFile128(benchmark::State& state) { CookiePassReadingAtMost(state, 128); }
BENCHMARK(BM_HtmlCookiePassWholeFile128)->Unit(benchmark::kMillisecond);

// The same pass one call per line, the way the batches are checked against.
void BM_HtmlCookiePassLineByLine(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    for (auto _ : state) {
        std::uint32_t cookie = 0;
        for (const LineSpan& line : corpus.lines) cookie = EndCookie(cookie, corpus, line);
        benchmark::DoNotOptimize(cookie);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(corpus.text.size()));
}
BENCHMARK(BM_HtmlCookiePassLineByLine)->Unit(benchmark::kMillisecond);

// Colouring 10000 typical lines with the default tag list, as a repaint does per line.
void BM_HtmlDrawPassPer10kLines(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    int longest = 0;
    for (const LineSpan& line : corpus.drawn) longest = std::max(longest, line.length);
    std::vector<TextBlock> blocks(std::size_t(longest) * 3 + 1);
    for (auto _ : state) {
        for (std::size_t n = 0; n < corpus.drawn.size(); ++n) {
            const LineSpan& line = corpus.drawn[n];
            int count = 0;
            std::uint32_t cookie =
                ColorizeHtmlLine(corpus.drawnCookies[n], corpus.text.data() + line.offset,
                                 line.length, blocks.data(), count, corpus.settings);
            benchmark::DoNotOptimize(cookie);
            benchmark::DoNotOptimize(count);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HtmlDrawPassPer10kLines)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A window of 120 characters in the middle of each line of the file of long lines, as
// a view scrolled there draws them: the runs of the window and the line's end cookie.
void BM_HtmlWindowOnLongLines(benchmark::State& state) {
    if (bench::LongLinesPath().empty()) {
        state.SkipWithError("TAGVANE_BENCH_LONG_LINES_FILE is not set");
        return;
    }
    const std::string& text = bench::LongLinesText();
    std::vector<LineSpan> lines = SplitLines(text);
    SyntaxSettings settings;
    SyntaxSettings::ResetTags(settings.tagNames);
    int longest = 0;
    for (const LineSpan& line : lines) longest = std::max(longest, line.length);
    auto blocks = std::make_unique_for_overwrite<TextBlock[]>(std::size_t(longest) * 3 + 1);
    for (auto _ : state) {
        std::uint32_t cookie = 0;
        for (const LineSpan& line : lines) {
            int count = 0;
            int middle = line.length / 2;
            cookie = ColorizeHtmlSpan(cookie, text.data() + line.offset, line.length, blocks.get(),
                                      count, settings, middle, middle + 120);
            benchmark::DoNotOptimize(count);
        }
        benchmark::DoNotOptimize(cookie);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_HtmlWindowOnLongLines)->Unit(benchmark::kMillisecond);

}  // namespace
