// One new design of the V-belt and the ribbed belt engines over the sample catalogues: every
// pulley pair, stock length and groove or rib count of one section.
#include <benchmark/benchmark.h>

#include <memory>

#include "quorvane_belt_data/calculation/dravik.h"
#include "quorvane_belt_data/calculation/ostrel.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "support/drive_fixtures.h"
#include "support/test_assets.h"

namespace {

using namespace quorvane;

PulleyXY pulley(double x, double speed, double power) {
  return test_support::makePulley(
      {.diameter = 100, .x = x, .serviceFactor = 1.3, .power = power, .speed = speed});
}

void runDesign(benchmark::State& state, FrictionEngine& engine, const BeltDriveType& type,
               double driverSpeed, double power, double centre) {
  test_support::loadSampleCatalogues();
  // Kept across the runs, as the application keeps its context: the section figures are read once.
  static RunContext context;
  for (auto _ : state) {
    state.PauseTiming();
    BeltDriveXY drive;
    drive.pulleys.push_back(pulley(0, driverSpeed, power));
    drive.pulleys.push_back(pulley(centre, 725, power));
    drive.belt.upperLimit = 150;
    drive.belt.lowerLimit = 150;
    const PulleyXY drivenTemplate =
        drive.pulleys[1].copyWith({.origin = test_support::pointAt(centre, 0)});
    ResultTask task;
    task.driver = &drive.pulleys[0];
    task.driven = &drive.pulleys[1];
    resetRejectionCounters();
    state.ResumeTiming();
    engine.calculateResults(type, drive, task, drivenTemplate, true, context);
    benchmark::DoNotOptimize(engine.results.size());
  }
}

void BM_DravikClassicalADesign(benchmark::State& state) {
  runDesign(state, Dravik::_instance(), BeltDriveType::stNaClassicalA, 1450, 4, 500);
}
BENCHMARK(BM_DravikClassicalADesign)->Unit(benchmark::kMillisecond);

void BM_OstrelPKDesign(benchmark::State& state) {
  runDesign(state, Ostrel::_instance(), BeltDriveType::stNaOstrelPK, 2900, 3, 400);
}
BENCHMARK(BM_OstrelPKDesign)->Unit(benchmark::kMillisecond);

}  // namespace
