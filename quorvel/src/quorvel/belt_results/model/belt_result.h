// One row of the results grid, derived from one calculated solution, and the rules that turn a
// calculation's solutions into the rows shown.
#pragma once

#include <string>
#include <vector>

#include "quorvel/provider/belt_values.h"

namespace quorvel {

struct BeltResult {
  std::string id;  // position of the solution in the calculation's list, as decimal text
  std::string beltType;
  std::string beltPartNumber;
  double driveRDiameter = 0;  // teeth count when isDiameter is false, else mm
  double driveNDiameter = 0;
  std::string bushing;
  double annualEnergy = 0;
  double centerDistance = 0;  // mm
  double driveNSpeed = 0;     // rpm
  double actualServiceFactor = 0;
  std::string noiseLevel;  // whole dB(A) or "NA"
  double beltSpeed = 0;    // ft/min
  double overallWidth = 0;
  double overallLength = 0;
  std::string driveCostIndex;  // two decimals or "N/S"
  bool isBeltLifeReduced = false;
  bool hasSpecialBushing = false;
  bool isDiameter = false;
};

inline constexpr const char* kNoCostIndex = "N/S";

// The lowest drive cost of all solutions (missing costs, -1, take part); -1 for none.
double lowestDriveCost(const std::vector<SolutionData>& solutions);
// A solution's cost relative to the lowest: two decimals, or "N/S".
std::string costIndexText(double driveCost, double lowestCost);
// "NA" for -1 (or a value that is no number), else the level rounded half away from zero.
std::string noiseLevelText(double noiseLevel);
// The cost index as a sort key: "N/S" and other non-numbers sort last.
double costIndexSortKey(const std::string& costIndex);

BeltResult toBeltResult(const SolutionData& solution, std::size_t index, double lowestCost);

// The rows of a calculation: in engine order, or (new drives) ascending by cost index.
std::vector<BeltResult> buildBeltResults(const std::vector<SolutionData>& solutions,
                                         bool sortByCostIndex);

}  // namespace quorvel
