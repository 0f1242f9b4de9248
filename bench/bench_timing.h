/*
 * Turns steady-clock start points into elapsed milliseconds and reduces a set of runs to one
 * figure, with 0 for no runs.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// Timing helpers shared by the benchmark programs (ours and the peers').
namespace bench {

inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Takes a copy because nth_element reorders it. An even count gives the upper middle: {4, 1, 3, 2}
// gives 3.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

inline double Maximum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace bench
