// One calculation of a reference new design on each synchronous line of the first shape.
#include <benchmark/benchmark.h>

#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "support/test_assets.h"
#include "sync_reference_drives.h"

namespace {

using namespace quorvane;

void runReference(benchmark::State& state, SynchronousEngine& engine,
                  const testing::ReferenceDrive& drive) {
  test_support::loadSampleCatalogues();
  // Kept across the runs, as the application keeps its context: the section figures are read once.
  static RunContext context;
  for (auto _ : state) {
    const auto rows = testing::run(engine, drive, true, context);
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_TalvynNewDesign(benchmark::State& state) {
  runReference(state, Talvyn::instance(),
               {"Talvyn 8M", &BeltDriveType::stNaTalvyn8M, 1750, 7.5, 875, 500, 200});
}
BENCHMARK(BM_TalvynNewDesign)->Unit(benchmark::kMillisecond);

void BM_MorvathNewDesign(benchmark::State& state) {
  runReference(state, Morvath::instance(),
               {"Morvath 8M", &BeltDriveType::stNaMorvath8M, 1750, 11, 1000, 450, 200});
}
BENCHMARK(BM_MorvathNewDesign)->Unit(benchmark::kMillisecond);

void BM_ZentorNewDesign(benchmark::State& state) {
  runReference(state, Zentor::instance(),
               {"Zentor H", &BeltDriveType::stNaZentorH, 1750, 4, 1150, 400, 200});
}
BENCHMARK(BM_ZentorNewDesign)->Unit(benchmark::kMillisecond);

}  // namespace
