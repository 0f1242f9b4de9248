// Runs every registered benchmark and prints one table: the mean time of each
// benchmark, the one-off figures, and the ratios against their targets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_report.h"

#ifdef TAGVANE_BENCH_QT
#include <QApplication>

#include "app/preview/webengine_setup.h"
#endif

namespace {

// Collects the results instead of printing Google Benchmark's own table, so that the
// program's output is one table.
class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(),
                             run.error_message.c_str());
                continue;
            }
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            double seconds = run.real_accumulated_time / double(run.iterations);
            bench::RecordTime(run.run_name.function_name, seconds * 1e3);
        }
    }
};

// The machine's load average, so that figures taken on a busy machine show as such.
std::string LoadAverage() {
    char text[64] = "unknown";
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        double one = 0, five = 0, fifteen = 0;
        if (std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen) == 3)
            std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
        std::fclose(f);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifdef TAGVANE_BENCH_QT
    // The view benchmarks paint a real window; without a display they use Qt's offscreen
    // platform, which paints into memory through the same painter.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // As the program starts: the preview benchmarks use its browser and its scheme.
    PrepareWebEngine();
    auto app = std::make_unique<QApplication>(argc, argv);
#endif
    const std::string loadBefore = LoadAverage();
    bench::RunMeasurements();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::PrintTable();
    std::printf("\nload average (1, 5, 15 min): %s at the start, %s at the end\n",
                loadBefore.c_str(), LoadAverage().c_str());
    return 0;
}
