// One calculation of a reference new design on each synchronous line of the second shape.
#include <benchmark/benchmark.h>

#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/quessar.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "support/test_assets.h"
#include "sync_reference_drives.h"

namespace {

using namespace quorvane;

void runSecondShape(benchmark::State& state, SynchronousEngine& engine,
                    const testing::ReferenceDrive& drive) {
  test_support::loadSampleCatalogues();
  // Kept across the runs, as the application keeps its context: the section figures are read once.
  static RunContext context;
  for (auto _ : state) {
    const auto rows = testing::run(engine, drive, true, context);
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_BrenzoNewDesign(benchmark::State& state) {
  runSecondShape(state, Brenzo::instance(),
                 {"Brenzo 8XVP", &BeltDriveType::stNaBrenzo8XVP, 1750, 11, 875, 500, 200});
}
BENCHMARK(BM_BrenzoNewDesign)->Unit(benchmark::kMillisecond);

void BM_LumethNewDesign(benchmark::State& state) {
  runSecondShape(state, Lumeth::instance(),
                 {"Lumeth C14M", &BeltDriveType::stNaLumethC14M, 1450, 55, 580, 900, 400});
}
BENCHMARK(BM_LumethNewDesign)->Unit(benchmark::kMillisecond);

void BM_QuessarNewDesign(benchmark::State& state) {
  runSecondShape(state, Quessar::instance(),
                 {"Quessar 8M", &BeltDriveType::stNaQuessar8M, 1750, 7.5, 875, 500, 200});
}
BENCHMARK(BM_QuessarNewDesign)->Unit(benchmark::kMillisecond);

}  // namespace
