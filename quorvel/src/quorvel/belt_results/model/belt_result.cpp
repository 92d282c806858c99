#include "quorvel/belt_results/model/belt_result.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quorvel/shared/number_text.h"

namespace quorvel {

double lowestDriveCost(const std::vector<SolutionData>& solutions) {
  if (solutions.empty()) return -1;
  double lowest = solutions.front().driveCost;
  for (const auto& s : solutions) lowest = std::min(lowest, s.driveCost);
  return lowest;
}

std::string costIndexText(double driveCost, double lowestCost) {
  if (!(driveCost >= 0) || !(lowestCost > 0)) return kNoCostIndex;
  const double index = driveCost / lowestCost;
  if (!std::isfinite(index)) return kNoCostIndex;
  return fixedText(index, 2);
}

std::string noiseLevelText(double noiseLevel) {
  if (noiseLevel == -1 || !std::isfinite(noiseLevel)) return "NA";
  return wholeText(noiseLevel);
}

double costIndexSortKey(const std::string& costIndex) {
  if (costIndex.empty()) return std::numeric_limits<double>::max();
  char* end = nullptr;
  const double value = std::strtod(costIndex.c_str(), &end);
  if (end != costIndex.c_str() + costIndex.size() || !std::isfinite(value))
    return std::numeric_limits<double>::max();
  return value;
}

BeltResult toBeltResult(const SolutionData& s, std::size_t index, double lowestCost) {
  BeltResult r;
  r.id = std::to_string(index);
  r.beltType = s.beltTypeName;
  r.beltPartNumber = s.beltPartNumber;
  r.driveRDiameter = s.driveRDiameter;
  r.driveNDiameter = s.driveNDiameter;
  r.bushing = s.bushing;
  r.annualEnergy = s.annualEnergy;
  r.centerDistance = s.centerDistance;
  r.driveNSpeed = s.driveNSpeed;
  r.actualServiceFactor = s.actualServiceFactor;
  r.noiseLevel = noiseLevelText(s.noiseLevel);
  r.beltSpeed = s.beltSpeed;
  r.overallWidth = s.overallWidth;
  r.overallLength = s.overallLength;
  r.driveCostIndex = costIndexText(s.driveCost, lowestCost);
  r.isBeltLifeReduced = s.isReducedLife;
  r.hasSpecialBushing =
      s.bushing.find("MPB") != std::string::npos || s.bushing.find("SLB") != std::string::npos;
  r.isDiameter = s.isFriction;
  return r;
}

std::vector<BeltResult> buildBeltResults(const std::vector<SolutionData>& solutions,
                                         bool sortByCostIndex) {
  const double lowest = lowestDriveCost(solutions);
  std::vector<BeltResult> rows;
  rows.reserve(solutions.size());
  for (std::size_t i = 0; i < solutions.size(); ++i)
    rows.push_back(toBeltResult(solutions[i], i, lowest));
  if (sortByCostIndex) {
    std::stable_sort(rows.begin(), rows.end(), [](const BeltResult& a, const BeltResult& b) {
      return costIndexSortKey(a.driveCostIndex) < costIndexSortKey(b.driveCostIndex);
    });
  }
  return rows;
}

}  // namespace quorvel
