/*
 * Holds a run's measurements, figures and ratios in three lists and turns them into the printed
 * table. Static initialisers can fill the lists before main; RunMeasurements then calls the
 * measurements, and RecordTime adds benchmark times as figures in ms. Ratios name their two sides
 * and are worked out only in PrintTable, which therefore has to run after the figures are in. The
 * input texts are built on first use and kept in function-local statics, so later callers share
 * the same string.
 */
#include "bench_report.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace bench {
namespace {

struct Figure {
    std::string name;
    // For "MiB" this holds bytes; the division happens only on output.
    double value;
    std::string unit;
};

struct Ratio {
    std::string name;
    // Both sides are names, so a ratio can be registered before its figures exist.
    std::string numerator;
    std::string denominator;
    double target;
};

// Function-local statics: registration happens from static initialisers of other
// files, in no particular order.
std::vector<std::function<void()>>& Measurements() {
    static std::vector<std::function<void()>> list;
    return list;
}
std::vector<Figure>& Figures() {
    static std::vector<Figure> list;
    return list;
}
std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> list;
    return list;
}

// The first figure of that name wins: a duplicate added later is printed but changes no ratio.
// `value` is left alone when nothing matches.
bool Lookup(const std::string& name, double& value) {
    for (const Figure& f : Figures()) {
        if (f.name == name) {
            value = f.value;
            return true;
        }
    }
    return false;
}

// A "MiB" value comes in as bytes, so 157286400 gives "150.0 MiB"; units other than MiB and ms are
// rounded to whole numbers.
std::string Format(double value, const std::string& unit) {
    char text[64];
    if (unit == "MiB")
        std::snprintf(text, sizeof text, "%.1f MiB", value / (1024.0 * 1024.0));
    else if (unit == "ms")
        std::snprintf(text, sizeof text, "%.1f ms", value);
    else
        std::snprintf(text, sizeof text, "%.0f %s", value, unit.c_str());
    return text;
}

// With TAGVANE_BENCH_FIGURES naming a file, every figure (benchmark times included, in
// ms) also goes there as "name<TAB>value<TAB>unit" lines, for scripts to read.
void WriteFiguresFile() {
    const char* path = std::getenv("TAGVANE_BENCH_FIGURES");
    if (!path || !*path) return;
    std::FILE* f = std::fopen(path, "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return;
    }
    for (const Figure& fig : Figures()) {
        // Same conversion as in Format, so that the file and the table agree on the unit; the file
        // keeps six significant digits.
        double value = fig.unit == "MiB" ? fig.value / (1024.0 * 1024.0) : fig.value;
        std::fprintf(f, "%s\t%.6g\t%s\n", fig.name.c_str(), value, fig.unit.c_str());
    }
    std::fclose(f);
}

}  // namespace

void AddMeasurement(std::function<void()> measure) { Measurements().push_back(std::move(measure)); }

void AddFigure(const std::string& name, double value, const std::string& unit) {
    Figures().push_back({name, value, unit});
}

void AddRatio(const std::string& name, const std::string& numerator, const std::string& denominator,
              double target) {
    Ratios().push_back({name, numerator, denominator, target});
}

const std::string& InputPath() {
    // Runs on the first call only; an unset or empty variable ends the program with status 2.
    static const std::string path = [] {
        const char* env = std::getenv("TAGVANE_BENCH_FILE");
        if (!env || !*env) {
            std::fprintf(stderr, "set TAGVANE_BENCH_FILE to the input file (scripts/bench does)\n");
            std::exit(2);
        }
        return std::string(env);
    }();
    return path;
}

const std::string& InputText() {
    static const std::string text = ReadWholeFile(InputPath());
    return text;
}

const std::string& Utf8InputText() {
    static const std::string text = [] {
        const std::string& ascii = InputText();
        const std::string_view insert = "\xC3\xA9 \xE2\x80\x94 \xE4\xB8\xAD ";
        std::string out;
        out.reserve(ascii.size() + ascii.size() / 8);
        std::size_t line = 0;
        for (std::size_t pos = 0; pos < ascii.size();) {
            std::size_t end = ascii.find('\n', pos);
            // One past the LF, so the break is copied with its line; a last line without LF ends
            // at the text's end.
            end = end == std::string::npos ? ascii.size() : end + 1;
            if (line++ % 4 != 3) out += insert;
            out.append(ascii, pos, end - pos);
            pos = end;
        }
        return out;
    }();
    return text;
}

const std::string& LongLinesPath() {
    static const std::string path = [] {
        const char* env = std::getenv("TAGVANE_BENCH_LONG_LINES_FILE");
        return std::string(env ? env : "");
    }();
    return path;
}

const std::string& LongLinesText() {
    // No path means an empty text; ReadWholeFile would throw on it.
    static const std::string text =
        LongLinesPath().empty() ? std::string() : ReadWholeFile(LongLinesPath());
    return text;
}

std::string ReadWholeFile(const std::string& path) {
    // Opened at the end, so that tellg gives the size to allocate.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::string text(std::size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), std::streamsize(text.size()));
    return text;
}

std::size_t ResidentBytes() {
    long total = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second field is the resident size in pages; a failed read gives 0.
        if (std::fscanf(f, "%ld %ld", &total, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

void RunMeasurements() {
    // A measurement may add figures and ratios, but not measurements: growing this list would
    // invalidate the loop's iterators.
    for (auto& measure : Measurements()) measure();
}

void RecordTime(const std::string& benchmark, double milliseconds) {
    AddFigure(benchmark, milliseconds, "ms");
}

void PrintTable() {
    std::printf("\n%-44s %14s %10s %6s\n", "measure", "value", "target", "met");
    std::printf("%.*s\n", 77,
                "-----------------------------------------------------------------------------");
    for (const Figure& f : Figures())
        std::printf("%-44s %14s\n", f.name.c_str(), Format(f.value, f.unit).c_str());
    for (const Ratio& r : Ratios()) {
        double num = 0;
        double den = 0;
        // A zero denominator counts as not measured, which keeps the division below defined.
        if (!Lookup(r.numerator, num) || !Lookup(r.denominator, den) || den == 0) {
            std::printf("%-44s %14s\n", r.name.c_str(), "not measured");
            continue;
        }
        double ratio = num / den;
        char value[32];
        char target[32];
        std::snprintf(value, sizeof value, "%.2fx", ratio);
        std::snprintf(target, sizeof target, "<= %.1fx", r.target);
        // The verdict uses the unrounded ratio: 1.204 against 1.2 prints "1.20x" and still "NO".
        std::printf("%-44s %14s %10s %6s\n", r.name.c_str(), value, target,
                    ratio <= r.target ? "yes" : "NO");
    }
    WriteFiguresFile();
}

}  // namespace bench
