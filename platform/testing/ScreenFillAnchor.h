#pragma once
// The anchor of the drawing benchmarks: a memset of a 1920x1080 32-bit picture, what touching
// every pixel of the screen once costs. A benchmark program includes it in one of its files and
// reports its own figures beside it, in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void BM_ScreenFillAnchor(benchmark::State& state) {
  std::vector<uint32_t> pixels(1920 * 1080);
  for (auto _ : state) {
    std::memset(pixels.data(), 0, pixels.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScreenFillAnchor)->Unit(benchmark::kMillisecond);
