#include "quorvane_belt_data/calculation/data/friction_first_pass.h"

#include <algorithm>
#include <cmath>

#include "quorvane_belt_data/calculation/data/dravik_data.h"
#include "quorvane_belt_data/calculation/data/ostrel_data.h"

#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::FrictionFirstPass {

namespace {

// The entry at a position; none for -1 or a position past the end of the list.
const double* entryAt(const std::vector<double>& list, int position) {
  if (position < 0 || position >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(position)];
}

}  // namespace

void initialMicroOptimization(Line line, const std::vector<double>& driverGrooves,
                              const std::vector<double>& drivenGrooves, int driverPosition,
                              int drivenPosition, ResultTask& task, BeltDriveXY& drive,
                              const Point& desiredOrigin, bool strict) {
  const PulleyXY& driver = drive.pulleys.at(0);
  const PulleyXY& driven = drive.pulleys.at(1);
  Belt& belt = drive.belt;
  task.centerDistance = distance(*driver.origin, *driven.origin);
  const double desired = distance(*driver.origin, desiredOrigin);

  if (strict) {
    double minimum = 0;
    if (line == Line::ostrel) {
      minimum = 0.7 * task.outsideDiameterSum;
    } else {
      const CentreDistanceAllowance* allowance = task.allowance();
      const double slackOff = allowance ? parseLenient(allowance->minSlackOff) : 0;
      minimum = task.outsideDiameterSum / 2 + slackOff;
    }
    if (task.centerDistance < minimum) {
      countRejection(minCenterDistanceCount);
      return;
    }
  }

  if (driven.isStandard) {
    const double* count = entryAt(drivenGrooves, drivenPosition);
    if (count == nullptr) return;
    belt.beltCount = *count;
  } else if (line == Line::ostrel || driver.isStandard || belt.beltType == TBeltType::btStandard) {
    const double* count = entryAt(driverGrooves, driverPosition);
    if (count == nullptr) return;
    belt.beltCount = *count;
  }
  const double c = belt.beltCount;

  if (strict) {
    const double required = task.power * driven.serviceFactor->x;
    const double margin = line == Line::ostrel ? belt.ratedPower / required * c - 1
                                               : c * belt.ratedPower / required - 1;
    const double high = line == Line::ostrel ? 0.3 : 3.5;
    if (std::isnan(margin) || margin < -0.05 || margin > high) {
      countRejection(serviceFactorCount);
      return;
    }
  }

  const double deviation = std::abs(task.centerDistance - desired);
  const bool better =
      c < task.bestBeltCount || (c == task.bestBeltCount && deviation < task.bestDeviation);
  if (!better) return;
  task.bestBeltCount = c;
  task.bestDeviation = deviation;
  task.bestLength = belt.length;
}

}  // namespace quorvane::FrictionFirstPass

namespace quorvane {

void DravikData::initialMicroOptimization(const std::vector<double>& driverGrooves,
                                          const std::vector<double>& drivenGrooves,
                                          int driverPosition, int drivenPosition, ResultTask& task,
                                          BeltDriveXY& drive, const Point& desiredOrigin,
                                          bool strict) {
  FrictionFirstPass::initialMicroOptimization(FrictionFirstPass::Line::dravik, driverGrooves,
                                              drivenGrooves, driverPosition, drivenPosition, task,
                                              drive, desiredOrigin, strict);
}

void OstrelData::initialMicroOptimization(const std::vector<double>& driverGrooves,
                                          const std::vector<double>& drivenGrooves,
                                          int driverPosition, int drivenPosition, ResultTask& task,
                                          BeltDriveXY& drive, const Point& desiredOrigin,
                                          bool strict) {
  FrictionFirstPass::initialMicroOptimization(FrictionFirstPass::Line::ostrel, driverGrooves,
                                              drivenGrooves, driverPosition, drivenPosition, task,
                                              drive, desiredOrigin, strict);
}

int OstrelData::getPulleyIndex(const BeltDriveType& type, int row, const BaseBeltData& catalogue,
                               double count) {
  if (std::find(belts.begin(), belts.end(), type) == belts.end()) return -1;
  std::vector<const RecommendedPulleyDiameter*> rows;
  for (const RecommendedPulleyDiameter& r : catalogue.recommendedPulleyDiameters) {
    if (r.section && *r.section == type.shortName) rows.push_back(&r);
  }
  if (rows.empty() || row < 0 || row >= static_cast<int>(rows.size())) return -1;
  const TextList& entries = rows[static_cast<std::size_t>(row)]->numberOfGrooves;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (parseLenient(entries[i]) == count) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace quorvane
