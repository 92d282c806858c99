#include <benchmark/benchmark.h>

#include "quorvane_belt_data/util/number_text.h"

namespace {

void BM_FormatDouble(benchmark::State& state) {
  double v = 1234.5678;
  for (auto _ : state) benchmark::DoNotOptimize(quorvane::formatDouble(v));
}
BENCHMARK(BM_FormatDouble);

void BM_FormatFixed(benchmark::State& state) {
  double v = 1234.5678;
  for (auto _ : state) benchmark::DoNotOptimize(quorvane::formatFixed(v, 1));
}
BENCHMARK(BM_FormatFixed);

}  // namespace
