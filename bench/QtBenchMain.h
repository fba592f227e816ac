#pragma once
// What a benchmark holds across runs (a logged-in client, its windows) must end while the
// application still stands: it registers its teardown here, and main runs it after the run.
//
// Benchmarks are registered with QT_BENCHMARK instead of BENCHMARK: a message box the
// benchmark would show is answered at once (its default button) and ends the case as an
// error with the box's text, instead of waiting for a click nobody makes.
#include <benchmark/benchmark.h>

#include <functional>

namespace QtBench {
void AtEnd(std::function<void()> teardown);

// Runs one case of `body` under a message-box hook (see QT_BENCHMARK).
void RunCase(benchmark::State& state, void (*body)(benchmark::State&));
}  // namespace QtBench

#define QT_BENCHMARK(fn) BENCHMARK_PRIVATE_DECLARE(fn) = ::benchmark::RegisterBenchmark(#fn, &::QtBench::RunCase, &fn)
