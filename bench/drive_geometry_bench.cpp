#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>

#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "support/drive_fixtures.h"

namespace {

using namespace quorvane;

BeltDriveXY benchDrive(TSolutionType solution) {
  return BeltDriveXY{
      .solutionType = solution,
      .pulleys = {test_support::makePulley(100, {0, 0}), test_support::makePulley(300, {1000, 0})}};
}

// One validation: what every probe of the adjustable pulley costs.
void BM_ValidateTwoPulleys(benchmark::State& state) {
  const SyncBeltData data;
  BeltDriveXY drive = benchDrive(TSolutionType::stMultipleGen);
  for (auto _ : state) {
    drive.belt.validate(drive, BeltDriveType::stNaTalvyn8M, data);
    benchmark::DoNotOptimize(drive.belt.length);
  }
}
BENCHMARK(BM_ValidateTwoPulleys);

// One stock-length trial as the engines run it, new drive and existing drive (with bracket).
void BM_MoveAdjustable(benchmark::State& state) {
  const SyncBeltData data;
  const auto solution = state.range(0) ? TSolutionType::stSpecific : TSolutionType::stMultipleGen;
  for (auto _ : state) {
    BeltDriveXY drive = benchDrive(solution);
    drive.belt.validate(drive, BeltDriveType::stNaTalvyn8M, data);
    const bool ok =
        drive.belt.moveAdjustable(drive, BeltDriveType::stNaTalvyn8M, data,
                                  *drive.pulleys[1].origin, 500, 500, drive.belt.length + 123.456);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_MoveAdjustable)->Arg(0)->Arg(1);

// One pulley pair's stock-length loop as the engines run it over a remembered search: 80 stock
// lengths 25 mm apart around the drive's length, each first asked whether it fails at the
// remembered travel ends, then searched for.
void BM_StockLengthLoop(benchmark::State& state) {
  const SyncBeltData data;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  std::size_t reached = 0;
  for (auto _ : state) {
    BeltDriveXY drive = benchDrive(TSolutionType::stMultipleGen);
    drive.belt.validate(drive, type, data);
    AdjustableSearch search(type, data);
    const Point start = *drive.pulleys[1].origin;
    const double base = drive.belt.length;
    reached = 0;
    for (int i = 0; i < 80; ++i) {
      const double target = base - 1000 + 25 * i;
      if (search.failsAtEnds(drive, start, 300, 150, target)) continue;
      reached += drive.belt.moveAdjustable(drive, search, start, 300, 150, target) ? 1 : 0;
    }
    benchmark::DoNotOptimize(reached);
  }
  state.counters["reached"] = static_cast<double>(reached);
}
BENCHMARK(BM_StockLengthLoop);

// The same loop with travels that change in bands of ten lengths, shorter for longer belts, as
// the allowance rows give them: a band's first length beyond the reach is not searched for when
// remembered ends already bound its travel ends.
void BM_StockLengthLoopChangingTravels(benchmark::State& state) {
  const SyncBeltData data;
  const BeltDriveType& type = BeltDriveType::stNaTalvyn8M;
  std::size_t reached = 0;
  for (auto _ : state) {
    BeltDriveXY drive = benchDrive(TSolutionType::stMultipleGen);
    drive.belt.validate(drive, type, data);
    AdjustableSearch search(type, data);
    const Point start = *drive.pulleys[1].origin;
    const double base = drive.belt.length;
    reached = 0;
    for (int i = 0; i < 80; ++i) {
      const double target = base - 1000 + 25 * i;
      const double forward = 300 - 4 * (i / 10);
      const double backward = 150 - 2 * (i / 10);
      if (search.failsAtEnds(drive, start, forward, backward, target)) continue;
      reached += drive.belt.moveAdjustable(drive, search, start, forward, backward, target) ? 1 : 0;
    }
    benchmark::DoNotOptimize(reached);
  }
  state.counters["reached"] = static_cast<double>(reached);
}
BENCHMARK(BM_StockLengthLoopChangingTravels);

}  // namespace
