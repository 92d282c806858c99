#pragma once

// The choice of a stock length for a pulley pair of a new design, one loop for every engine
// frame. Each stock length of the section is tried in file order: the adjustable pulley is moved
// from the requested centre until the belt has that length (Belt::moveAdjustable, within the
// travel the length's centre-distance allowance leaves), and a length the belt fits at is offered
// to the line's passes, which keep the best candidate in the task. The chosen length is then set
// again from the requested centre, with its own allowance.
//
// What differs by line comes from the line's part (StockLengthLine): which lengths with which
// travels, where the search starts, what counts as a fit and what the passes try.

#include <cmath>
#include <concepts>
#include <cstddef>

#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/result_task.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/adjustable_stock_skip.h"
#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/common_belt_models/centre_distance_allowance.h"
#include "quorvane_belt_data/models/point.h"

namespace quorvane {

// One stock length as the loop tries it.
struct StockLength {
  double length = 0;       // the target; 0 for a row without a length
  double takeUpRoom = 0;   // forward travel: the upper limit less the minimum take-up
  double installRoom = 0;  // backward travel: the lower limit less the minimum slack-off
  // The length's allowance row, the catalogue's own (it outlives the run).
  const CentreDistanceAllowance* allowance = nullptr;
  // The last index of the run of rising lengths with these travels that starts here (the index
  // itself where the line keeps no runs).
  std::size_t risingTo = 0;
};

// The allowance of the chosen length, in force for the rest of the pair.
struct ChosenAllowance {
  const CentreDistanceAllowance* row = nullptr;
  double minTakeUp = 0;
  double minSlackOff = 0;
};

// A line's decisions in the choice. lengthAt() must not touch the drive: the loop reads lengths
// ahead while the accelerator skips them.
template <typename Line>
concept StockLengthLine = requires(Line& line, const Line& constLine, std::size_t i, double length,
                                   const StockLength& stock) {
  // Which lengths: the section's stock lengths in file order, with their travels.
  { constLine.lengthCount() } -> std::same_as<std::size_t>;
  { constLine.lengthAt(i) } -> std::same_as<StockLength>;
  // How the centre is found: the requested position of the adjustable pulley, where every
  // search starts.
  { constLine.requestedCentre() } -> std::same_as<Point>;
  // What counts as a fit: the belt, moved to the length, rates.
  { line.fits() } -> std::same_as<bool>;
  // The line's passes at a length that fits.
  line.offer(i, stock);
  // The allowance of the chosen length.
  { constLine.allowanceOf(length) } -> std::same_as<ChosenAllowance>;
};

// Runs the choice for the drive's current pair; false when no stock length fits (the task then
// holds the allowance of the last length tried), true with the adjustable pulley at the chosen
// length and the task's centre distance and allowance set.
template <StockLengthLine Line>
bool chooseStockLength(BeltDriveXY& drive, AdjustableSearch& search, ResultTask& task, Line& line) {
  Belt& belt = drive.belt;
  const Point centre = line.requestedCentre();
  belt.isStandardLength = true;
  task.bestDeviation = belt.length;
  task.bestLength = 0;

  // The allowance of the length last tried is the task's. The passes read it through the task
  // in place; the row is copied into the task once, when the search ends.
  const CentreDistanceAllowance* tried = nullptr;
  const EngineSupport::LengthAllowanceInPlace inPlace(task);
  auto settle = [&] {
    if (tried) task.lengthAllowance = tried;
    tried = nullptr;
  };
  // Nothing below touches the drive between a skipped length and the next.
  AdjustableSearch::StockSkip skip(search);
  const std::size_t count = line.lengthCount();
  for (std::size_t i = 0; i < count; ++i) {
    const StockLength stock = line.lengthAt(i);
    tried = stock.allowance;
    if (stock.takeUpRoom + stock.installRoom < 0) continue;
    if (skip.skipsLength(drive, centre, stock.takeUpRoom, stock.installRoom, stock.length)) {
      const std::size_t last =
          skip.lastSkipped(stock.takeUpRoom, stock.installRoom, i, count, [&](std::size_t next) {
            const StockLength following = line.lengthAt(next);
            return AdjustableSearch::StockSkip::Length{.forwardTravel = following.takeUpRoom,
                                                       .backwardTravel = following.installRoom,
                                                       .target = following.length,
                                                       .risingTo = following.risingTo};
          });
      if (last != i) {
        i = last;
        tried = line.lengthAt(i).allowance;
      }
      continue;
    }
    if (!belt.moveAdjustable(drive, search, centre, stock.takeUpRoom, stock.installRoom,
                             stock.length)) {
      continue;
    }
    if (!line.fits()) continue;
    settle();
    line.offer(i, stock);
  }
  settle();
  // A found length's row replaces the task's at once: the last tried one is copied out only when
  // it stays.
  if (!(task.bestLength > 0)) {
    inPlace.copyOut();
    return false;
  }
  inPlace.release();

  const ChosenAllowance chosen = line.allowanceOf(task.bestLength);
  belt.takeUpAllowance = chosen.minTakeUp;
  belt.slackOffAllowance = chosen.minSlackOff;
  task.centreDistanceAllowance = *chosen.row;
  // The search moved the pulley from stock to stock along a direction that follows the drive,
  // so a length found at the very end of the travel may be missed from the requested centre:
  // the pulley then stays there, on a belt of no stock length, and the pair has no row.
  if (!belt.moveAdjustable(drive, search, centre, belt.upperLimit - belt.takeUpAllowance,
                           belt.lowerLimit - belt.slackOffAllowance, task.bestLength)) {
    return false;
  }
  const Point& driver = *drive.pulleys.at(0).origin;
  const Point& driven = *drive.pulleys.at(1).origin;
  task.centerDistance = std::sqrt((driver.x - driven.x) * (driver.x - driven.x) +
                                  (driver.y - driven.y) * (driver.y - driven.y));
  return true;
}

}  // namespace quorvane
