#pragma once
// Timing for the ratios the benchmark programs print after Google Benchmark's
// tables: each runs our code and its peer in turn and compares medians, so a
// busy machine slows both alike.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

inline double wallSeconds(const std::function<void()>& run) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}
