// A pair's stock length (new designs), the groove counts offered at a length that fits, and the
// clearance of the adjustable pulley at both travel ends.

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/friction_engine.h"
#include "quorvane_belt_data/calculation/friction_engine_run.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/stock_length_choice.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

using FrictionRun::ceilCount;

bool FrictionEngine::chooseStockLength(Run& run, const std::vector<double>& driverGrooves,
                                       const std::vector<double>& drivenGrooves) {
  run.task.bestBeltCount = 9999;
  if (!run.tables.stock) readStockSteps(run);

  // The friction lines' part of the choice: the section's stock rows with their allowances read
  // at load, a fit is a positive rating, and the passes choose groove counts.
  struct Line {
    FrictionEngine& engine;
    Run& run;
    const std::vector<double>& driverGrooves;
    const std::vector<double>& drivenGrooves;
    Point centre;

    std::size_t lengthCount() const { return run.tables.stock->size(); }
    StockLength lengthAt(std::size_t i) const {
      const Belt& belt = run.drive.belt;
      const Run::StockStep& step = (*run.tables.stock)[i];
      if (step.length != 0) {
        return StockLength{.length = step.length,
                           .takeUpRoom = belt.upperLimit - step.minTakeUp,
                           .installRoom = belt.lowerLimit - step.minSlackOff,
                           .allowance = step.allowance,
                           .risingTo = step.risingTo};
      }
      // A row without a length takes its allowance from the belt's current length.
      const CentreDistanceAllowance& row = engine.allowanceFor(run.type, run.data, 0, belt.length);
      return StockLength{.length = 0,
                         .takeUpRoom = belt.upperLimit - parseLenient(row.minTakeUp),
                         .installRoom = belt.lowerLimit - parseLenient(row.minSlackOff),
                         .allowance = &row,
                         .risingTo = i};
    }
    Point requestedCentre() const { return centre; }
    bool fits() { return rate(run.drive, run.drive.belt, run.tables.rating); }
    void offer(std::size_t /*i*/, const StockLength& /*stock*/) {
      engine.offerGrooveCounts(run, driverGrooves, drivenGrooves, centre);
    }
    ChosenAllowance allowanceOf(double length) const {
      const CentreDistanceAllowance& row =
          engine.allowanceFor(run.type, run.data, length, run.drive.belt.length);
      const CatalogueIndex::AllowanceLimits limits =
          run.data.index().limitsOf(row, run.data.centreDistanceAllowances);
      return ChosenAllowance{
          .row = &row, .minTakeUp = limits.minTakeUp, .minSlackOff = limits.minSlackOff};
    }
  };
  Line line{*this, run, driverGrooves, drivenGrooves, *run.drivenTemplate.origin};
  return quorvane::chooseStockLength(run.drive, *run.search, run.task, line);
}

void FrictionEngine::readStockSteps(Run& run) const {
  // The section's stock rows in file order, from the index rather than a scan of every section;
  // kept only once complete.
  std::vector<Run::StockStep> steps;
  const CatalogueIndex& index = run.data.index();
  const CatalogueIndex::Section* section = index.section(run.type);
  if (!section) {
    run.tables.stock.emplace();
    return;
  }
  // Lengths and limits as read at load, in the order of the section's stock rows.
  const std::vector<double>& lengths = card().stockLengths(*section);
  const std::vector<const CentreDistanceAllowance*> allowances =
      allowancesFor(run.type, run.data, lengths);
  steps.reserve(lengths.size());
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const double length = lengths[i];
    if (length == 0) {
      steps.emplace_back();
      continue;
    }
    const CentreDistanceAllowance& allowance = *allowances[i];
    const CatalogueIndex::AllowanceLimits limits =
        index.limitsOf(allowance, run.data.centreDistanceAllowances);
    steps.push_back(Run::StockStep{.length = length,
                                   .minTakeUp = limits.minTakeUp,
                                   .minSlackOff = limits.minSlackOff,
                                   .allowance = &allowance});
  }
  auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (std::size_t i = steps.size(); i-- > 0;) {
    Run::StockStep& step = steps[i];
    step.risingTo = i;
    if (i + 1 == steps.size()) continue;
    const Run::StockStep& next = steps[i + 1];
    if (step.length != 0 && next.length != 0 && std::isfinite(step.length) &&
        std::isfinite(next.length) && next.length >= step.length &&
        same(step.minTakeUp, next.minTakeUp) && same(step.minSlackOff, next.minSlackOff)) {
      step.risingTo = next.risingTo;
    }
  }
  run.tables.stock = std::move(steps);
}

void FrictionEngine::offerGrooveCounts(Run& run, const std::vector<double>& driverGrooves,
                                       const std::vector<double>& drivenGrooves,
                                       const Point& desired) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double t = drive.belt.theoreticalWidth;
  if (driver.isStandard && driven.isStandard) {
    const FilterResult f = run.sharedNearest(driverGrooves, drivenGrooves, t);
    for (int k = 0; k < f.rhn; ++k) {
      for (int l = 0; l < f.nhn; ++l) {
        firstPass(driverGrooves, drivenGrooves, f.rh - k, f.nh - l, task, drive, desired,
                  run.strict);
      }
    }
  } else if (driver.isStandard) {
    const FilterResult1 f = BeltDriveUtils::filterNearestDimensionIndices(driverGrooves, t);
    for (int k = 0; k < f.highCount; ++k) {
      firstPass(driverGrooves, drivenGrooves, f.highIndex - k, -1, task, drive, desired,
                run.strict);
    }
  } else if (driven.isStandard) {
    const FilterResult1 f = BeltDriveUtils::filterNearestDimensionIndices(drivenGrooves, t);
    for (int k = 0; k < f.highCount; ++k) {
      firstPass(driverGrooves, drivenGrooves, -1, f.highIndex - k, task, drive, desired,
                run.strict);
    }
  } else {
    // The up-rounded count is offered at the position of the list that holds it; a count the
    // list does not hold is not offered.
    const std::optional<int> count = ceilCount(t);
    if (!count) return;
    for (std::size_t i = 0; i < driverGrooves.size(); ++i) {
      if (driverGrooves[i] == *count) {
        firstPass(driverGrooves, drivenGrooves, static_cast<int>(i), 0, task, drive, desired,
                  run.strict);
        break;
      }
    }
  }
}

bool FrictionEngine::travelEndsClear(Run& run) {
  BeltDriveXY& drive = run.drive;
  Belt& belt = drive.belt;
  PulleyXY& adjustable = drive.pulleys.at(static_cast<std::size_t>(belt.adjustableIndex));
  const Point base = *adjustable.origin;
  const double angle = belt.adjustAngle * FrictionMath::kPi / 180;
  const double cx = std::cos(angle);
  const double cy = std::sin(angle);
  bool moved = false;
  auto place = [&](const Point& p) {
    // A fresh point may reuse the block of the one the search rested on.
    run.search->leaveRest();
    adjustable.origin = std::make_shared<Point>(p);
    belt.validate(drive, run.type, run.data);
  };
  auto clearAt = [&](double offset) {
    const Point at{base.x + offset * cx, base.y + offset * cy};
    // Validation there would be undone by the one back at the base: then only measure.
    const bool measureOnly = run.search->leavesNoTrace(drive, at, base);
    if (!measureOnly) {
      place(at);
      moved = true;
    }
    const bool ownFirst = measureOnly && belt.adjustableIndex == 0;
    const bool ownSecond = measureOnly && belt.adjustableIndex == 1;
    run.task.centerDistance = distance(ownFirst ? at : *drive.pulleys.at(0).origin,
                                       ownSecond ? at : *drive.pulleys.at(1).origin);
    if (run.task.centerDistance < 0.55 * run.task.outsideDiameterSum) {
      place(base);
      countRejection(otherReasonsCount);
      if (drive.solutionType == TSolutionType::stSpecific) {
        noteExistingDriveRejection(kSlackOffTakeUpRejection);
      }
      return false;
    }
    return true;
  };
  if (!clearAt(-belt.slackOffAllowance)) return false;
  if (!clearAt(belt.takeUpAllowance)) return false;
  // Never moved, the drive usually still holds what its search recorded as validated here.
  if (!moved && run.search->holdsValidated(drive, base)) {
    run.search->leaveRest();
    return true;
  }
  place(base);
  return true;
}

}  // namespace quorvane
