#pragma once
// Two workloads run step by step side by side, each step timed alone, so that their ratio holds
// even when the machine's speed drifts during the run; the first one's heap allocations counted.
// Needs alloc_counter.h in the program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace bench {

struct SideBySide {
  template <class A, class B>
  void Step(A&& a, B&& b) {
    using Clock = std::chrono::steady_clock;
    const long long before = g_allocations.load();
    auto t0 = Clock::now();
    a();
    auto t1 = Clock::now();
    allocations += g_allocations.load() - before;
    b();
    auto t2 = Clock::now();
    firstNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    secondNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    ++steps;
  }
  // engine_ms_per_<unit>, bare_ms_per_<unit>, ratio and engine_allocs_per_<unit>.
  void Report(benchmark::State& state, const std::string& unit) const {
    const double n = static_cast<double>(steps);
    state.counters["engine_ms_per_" + unit] = firstNs / n * 1e-6;
    state.counters["bare_ms_per_" + unit] = secondNs / n * 1e-6;
    state.counters["ratio"] = firstNs / secondNs;
    state.counters["engine_allocs_per_" + unit] = static_cast<double>(allocations) / n;
  }
  double firstNs = 0, secondNs = 0;
  long long allocations = 0, steps = 0;
};

}  // namespace bench
