#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Shared helpers of the benchmark program. Each *_bench.cpp registers its Google
// Benchmark functions as usual, and may add one-off measurements (run once in the
// fresh process, before any timed loop) and ratios to be printed against targets.
namespace bench {

// A one-off measurement, e.g. memory added by a load; runs before the timed loops.
void AddMeasurement(std::function<void()> measure);

// A figure to show in the table. Units "ms" and "MiB" are formatted as such.
void AddFigure(const std::string& name, double value, const std::string& unit);

// Prints numerator / denominator against `target` (the ratio must not exceed it).
// Each side names a benchmark (its mean real time per iteration) or a figure.
void AddRatio(const std::string& name, const std::string& numerator, const std::string& denominator,
              double target);

// The large input file, from the environment variable TAGVANE_BENCH_FILE.
const std::string& InputPath();
// The whole input file, read once and kept for the timed loops.
const std::string& InputText();
// The input file with non-ASCII UTF-8 text ("é — 中 ") at the start of three lines in
// four, made once in memory: the same text for a view that must count cells per
// character.
const std::string& Utf8InputText();
// Reads a whole file into a new string.
std::string ReadWholeFile(const std::string& path);

// The file of very long lines, from the environment variable TAGVANE_BENCH_LONG_LINES_FILE;
// empty when it is not set (those figures are then left out).
const std::string& LongLinesPath();
// Its whole text, read once.
const std::string& LongLinesText();

// Resident memory of this process in bytes.
std::size_t ResidentBytes();

// Used by bench_main.cpp. PrintTable also writes every figure to the file that the
// environment variable TAGVANE_BENCH_FIGURES names, if any.
void RunMeasurements();
void RecordTime(const std::string& benchmark, double milliseconds);
void PrintTable();

}  // namespace bench
