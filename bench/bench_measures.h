// What the benchmarks measure: wall time of a piece of work, and the process's peak memory.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <functional>

namespace kivo::bench {

inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident memory of this process so far, in KiB.
inline long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace kivo::bench
