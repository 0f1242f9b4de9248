// Runs every registered benchmark and prints one table: the mean time of each
// benchmark, the one-off figures, and the ratios against their targets.
#include <benchmark/benchmark.h>

#include "bench_report.h"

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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::RunMeasurements();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::PrintTable();
    return 0;
}
