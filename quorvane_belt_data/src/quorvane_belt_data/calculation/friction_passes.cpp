// The standard-choice passes of a rated pair: the groove counts tried on the high and the low
// side, each candidate's service-factor band, pulleys, bushings and shafts, then its row.

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/engine_support.h"
#include "quorvane_belt_data/calculation/friction_engine.h"
#include "quorvane_belt_data/calculation/friction_engine_run.h"
#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/v_belt_data.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

using FrictionRun::ceilCount;

namespace {

// A position of -1 marks a side with no candidate, so it fails here like one past the end of the
// list.
bool inList(const std::vector<double>& list, int position) {
  return position >= 0 && position < static_cast<int>(list.size());
}

}  // namespace

// Chooses the counts to try from the belt type and from which pulleys are standard. Each pass
// takes low and high positions separately, with -1 for a side it leaves out. The passes write
// their candidates into the same drive, so each one has to set its count and pulleys afresh.
void FrictionEngine::runPasses(Run& run, int r, int n, const std::vector<double>& driverGrooves,
                               const std::vector<double>& drivenGrooves) {
  BeltDriveXY& drive = run.drive;
  ResultTask& task = run.task;
  const Belt& belt = drive.belt;
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  const double t = belt.theoreticalWidth;

  auto givenCounts = [&] {
    // The two whole counts around t: 3.2 gives 3 as the low count and 4 as the high one, and an
    // exact 4 also gives 3 and 4. With t at 1 the low count would be 0, so -1 is passed instead.
    const std::optional<int> y = ceilCount(t);
    if (!y) {
      countRejection(otherReasonsCount);
      return;
    }
    microOptimization02(*y - 1 >= 1 ? *y - 1 : -1, *y, task, drive, run.data, r, n, run.type,
                        run.strict);
  };
  auto pass = [&](int driverLow, int driverHigh, int drivenLow, int drivenHigh) {
    microOptimization(driverGrooves, drivenGrooves, driverLow, driverHigh, drivenLow, drivenHigh,
                      task, drive, run.data, r, n, run.type, run.strict);
  };

  switch (belt.beltType) {
    case TBeltType::btOptimal:
      givenCounts();
      return;
    case TBeltType::btManual: {
      // Checked before the cast, because converting a NaN, an infinity or a value outside the int
      // range to int is undefined.
      if (!std::isfinite(belt.beltCount) || std::abs(belt.beltCount) > INT_MAX / 2.0) {
        countRejection(otherReasonsCount);
        return;
      }
      const int c = static_cast<int>(truncToInt(belt.beltCount));
      // A given count at or above the theoretical width goes in as the high count, a smaller one
      // as the low count. The other side gets -1.
      if (belt.beltCount >= t) {
        microOptimization02(-1, c, task, drive, run.data, r, n, run.type, run.strict);
      } else {
        microOptimization02(c, -1, task, drive, run.data, r, n, run.type, run.strict);
      }
      return;
    }
    case TBeltType::btStandard:
      break;
  }

  if (driver.isStandard && driven.isStandard) {
    // Low and high positions run as separate passes, each pairing every driver position with every
    // driven one. With rl = 5, rln = 2 and nln = 1, the driver positions 5 and 4 are each tried
    // against nl. A low pass has no high position, so microOptimization goes straight on to its
    // low side.
    const FilterResult f = run.sharedNearest(driverGrooves, drivenGrooves, t);
    for (int j = 0; j < f.rln; ++j) {
      for (int k = 0; k < f.nln; ++k) pass(f.rl - j, -1, f.nl - k, -1);
    }
    for (int j = 0; j < f.rhn; ++j) {
      for (int k = 0; k < f.nhn; ++k) pass(-1, f.rh - j, -1, f.nh - k);
    }
  } else if (driver.isStandard) {
    const FilterResult1 f = BeltDriveUtils::filterNearestDimensionIndices(driverGrooves, t);
    for (int j = 0; j < f.lowCount; ++j) pass(f.lowIndex - j, -1, -1, -1);
    for (int j = 0; j < f.highCount; ++j) pass(-1, f.highIndex - j, -1, -1);
  } else if (driven.isStandard) {
    const FilterResult1 f = BeltDriveUtils::filterNearestDimensionIndices(drivenGrooves, t);
    for (int j = 0; j < f.lowCount; ++j) pass(-1, -1, f.lowIndex - j, -1);
    for (int j = 0; j < f.highCount; ++j) pass(-1, -1, -1, f.highIndex - j);
  } else {
    givenCounts();
  }
}

// The surplus of rated over required power, as a fraction: 4 belts rated 3 each against a power of
// 10 and a service factor of 1.1 give 12 / 11 - 1, about 0.09. The factor is read from the driven
// pulley, which must already have one.
double FrictionEngine::margin(double count, const BeltDriveXY& drive, const ResultTask& task) {
  return count * drive.belt.ratedPower / (task.power * drive.pulleys.at(1).serviceFactor->x) - 1;
}

// Both ends of the band are accepted. A NaN margin compares false with either limit, so the caller
// decides it: the high side rejects it, the low side lets it through.
bool FrictionEngine::bandAccepts(double m, bool nanFails) const {
  const bool fails = std::isnan(m) ? nanFails : (m < -0.05 || m > card().bandHigh);
  if (fails) countRejection(serviceFactorCount);
  return !fails;
}

// Writes the candidate's count into the drive, where margin then reads it. A standard driven
// pulley decides the count even when the driver is standard too. On a missing position it returns
// false and leaves the previous count in place.
bool FrictionEngine::takeCount(BeltDriveXY& drive, const std::vector<double>& driverGrooves,
                               const std::vector<double>& drivenGrooves, int driverPosition,
                               int drivenPosition) const {
  Belt& belt = drive.belt;
  if (drive.pulleys.at(1).isStandard) {
    if (!inList(drivenGrooves, drivenPosition)) return false;
    belt.beltCount = drivenGrooves[static_cast<std::size_t>(drivenPosition)];
  } else if (drive.pulleys.at(0).isStandard || belt.beltType == TBeltType::btStandard) {
    if (!inList(driverGrooves, driverPosition)) return false;
    belt.beltCount = driverGrooves[static_cast<std::size_t>(driverPosition)];
  }
  return true;
}

// stop refers to the caller's own flag, which onOutOfRange may set during the shaft check. It has
// to stay a reference and be read after that check.
FrictionEngine::PulleyOutcome FrictionEngine::acceptPulley(
    BeltDriveXY& drive, int index, const VBeltData& data, int column, int row,
    const BeltDriveType& type, const std::function<void()>& onOutOfRange, const bool& stop) {
  PulleyXY& pulley = drive.pulleys.at(static_cast<std::size_t>(index));
  if (!pulley.isStandard) {
    defaultPulley(pulley, drive, data, type);
    return PulleyOutcome::accepted;
  }
  processPulley(pulley, data, drive, column, row, type);
  validateShaftSize(drive, index, onOutOfRange);
  if (stop) return PulleyOutcome::stopped;
  // A maxWidth of zero or less sets no limit.
  if (pulley.maxWidth > 0 && pulley.maxWidth < pulley.dWidth) return PulleyOutcome::failed;
  if (!bushingCarries(pulley, drive)) {
    countRejection(index == 0 ? driveRBushingCount : driveNBushingCount);
    return PulleyOutcome::failed;
  }
  return PulleyOutcome::accepted;
}

// Tries the high side, then the low side whatever became of the high one. Each way out must run
// the low side once, or a candidate is lost or saved twice.
void FrictionEngine::microOptimization(const std::vector<double>& driverGrooves,
                                       const std::vector<double>& drivenGrooves, int driverLow,
                                       int driverHigh, int drivenLow, int drivenHigh,
                                       ResultTask& task, BeltDriveXY& drive, const VBeltData& data,
                                       int driverRow, int drivenRow, const BeltDriveType& type,
                                       bool strict) {
  bool stop = false;
  auto underBelting = [&] {
    microOptimizationUnderBelting(driverGrooves, drivenGrooves, driverLow, drivenLow, task, drive,
                                  data, driverRow, drivenRow, type, strict);
  };
  // The low side runs inside the shaft check and may rewrite the drive, so the high candidate
  // cannot be continued afterwards. The stop flag makes acceptPulley and the loop return without
  // running the low side again.
  auto onOutOfRange = [&] {
    underBelting();
    stop = true;
  };

  // takeCount must come first, since the margin is computed from the count it stores.
  if (!takeCount(drive, driverGrooves, drivenGrooves, driverHigh, drivenHigh) ||
      (strict && !bandAccepts(margin(drive.belt.beltCount, drive, task), true))) {
    underBelting();
    return;
  }
  const std::array<std::pair<int, int>, 2> sides{
      {{driverHigh, driverRow}, {drivenHigh, drivenRow}}};
  for (int i = 0; i < 2; ++i) {
    const auto [column, row] = sides[static_cast<std::size_t>(i)];
    const PulleyOutcome outcome =
        acceptPulley(drive, i, data, column, row, type, onOutOfRange, stop);
    if (outcome == PulleyOutcome::stopped) return;
    if (outcome == PulleyOutcome::failed) {
      underBelting();
      return;
    }
  }
  // Saved before the low side runs, which overwrites the count and pulleys in the same drive.
  saveResult(task, drive, type);
  underBelting();
}

// The last attempt of a pass: with nothing left to fall back on, a failure at any step just
// returns, and the shaft callback only sets the flag.
void FrictionEngine::microOptimizationUnderBelting(const std::vector<double>& driverGrooves,
                                                   const std::vector<double>& drivenGrooves,
                                                   int driverLow, int drivenLow, ResultTask& task,
                                                   BeltDriveXY& drive, const VBeltData& data,
                                                   int driverRow, int drivenRow,
                                                   const BeltDriveType& type, bool strict) {
  bool stop = false;
  auto onOutOfRange = [&] { stop = true; };
  if (!takeCount(drive, driverGrooves, drivenGrooves, driverLow, drivenLow)) return;
  if (strict && !bandAccepts(margin(drive.belt.beltCount, drive, task), false)) return;
  const std::array<std::pair<int, int>, 2> sides{{{driverLow, driverRow}, {drivenLow, drivenRow}}};
  for (int i = 0; i < 2; ++i) {
    const auto [column, row] = sides[static_cast<std::size_t>(i)];
    if (acceptPulley(drive, i, data, column, row, type, onOutOfRange, stop) !=
        PulleyOutcome::accepted) {
      return;
    }
  }
  saveResult(task, drive, type);
}

void FrictionEngine::validateShaftSize(BeltDriveXY& drive, int pulleyIndex,
                                       const std::function<void()>& onOutOfRange) {
  EngineSupport::checkShaftBore(drive.pulleys.at(static_cast<std::size_t>(pulleyIndex)),
                                *shaftData(), onOutOfRange);
}

}  // namespace quorvane
