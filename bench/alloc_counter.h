#pragma once
// The benchmarks count every heap allocation of the program with the tests' counter
// (tests/support/counting_new.h), switched on from start-up. Include in exactly one benchmark
// source.
#include "support/counting_new.h"

namespace {
const bool kCountingFromStart = (g_counting.store(true, std::memory_order_relaxed), true);
}  // namespace
