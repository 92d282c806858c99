// The whole new-design calculation over every belt type the belt selection offers for new
// drives, for the reference drive of the examples (1750 -> 875 rpm, 7.5 kW, 800 mm).
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "support/test_assets.h"

namespace {

using namespace quorvane;

std::vector<BeltDriveType> offeredTypes(const BeltDataManager& session) {
  std::vector<BeltDriveType> types;
  for (const auto& groups : {session.loadVBeltTypeList(), session.loadSynchronousBeltList()}) {
    for (const BeltType& group : groups) {
      if (group.isDiscontinued) continue;
      types.insert(types.end(), group.beltDriveTypes.begin(), group.beltDriveTypes.end());
    }
  }
  return types;
}

NewDriveInputs referenceDrive() {
  return NewDriveInputs{
      .drivenShaftSize = "-1",
      .driverShaftSize = "-1",
      .shaftUnit = "Mm",
      .motorStandard = false,
      .centreDistance = 800,
      .drivenSpeed = 875,
      .driverSpeed = 1750,
      .energyCost = 0.06,
      .hoursPerWeek = 168,
      .takeUpTravel = 65,
      .drivenMaxDiameter = 0,
      .drivenMaxWidth = 0,
      .driverMaxDiameter = 0,
      .driverMaxWidth = 0,
      .drivenSpeedPlusTolerance = 3,
      .installationTravel = 65,
      .drivenSpeedMinusTolerance = 3,
      .power = 7.5,
      .syncServiceFactor = 1.7,
      .vBeltServiceFactor = 1.2,
      .weeksPerYear = 52,
  };
}

// Arguments: the threads the product lines run on (1: one core); the searches' accelerator on (1)
// or off (0, the plain bisection: what the accelerator saves).
void BM_NewDesignEveryOfferedType(benchmark::State& state) {
  test_support::loadSampleCatalogues();
  // One context for every run of the program, as the application keeps its own: the section
  // figures are read once.
  static RunContext context;
  context.setThreads(static_cast<unsigned>(state.range(0)));
  context.setAccelerated(state.range(1) != 0);
  const NewDriveInputs inputs = referenceDrive();
  // The collection prints its row count; keep it out of the benchmark output.
  std::ostringstream discarded;
  std::streambuf* previous = std::cerr.rdbuf(discarded.rdbuf());
  std::size_t rows = 0;
  for (auto _ : state) {
    BeltDataManager session(BeltDriveXY{}, InputConfig{});
    session.initBeltDrive(
        {.beltDriveTypeList = std::make_shared<std::vector<BeltDriveType>>(offeredTypes(session))});
    session.calculateDiameter(inputs.centreDistance, inputs.drivenSpeed, inputs.driverSpeed);
    const std::vector<SolutionData> result = session.calculateResult(inputs, context);
    rows = result.size();
    benchmark::DoNotOptimize(result.data());
    discarded.str("");
  }
  std::cerr.rdbuf(previous);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_NewDesignEveryOfferedType)
    ->ArgNames({"threads", "accelerated"})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
