#pragma once
// The floor of the sort figures: std::sort of the text column's keys in GBK byte order
// (std::string_view compares bytes as unsigned, as memcmp does), each round on a fresh copy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>
#include <vector>

inline void TimeKeySort(benchmark::State& state, const std::vector<std::string_view>& keys) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string_view> v = keys;
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}
