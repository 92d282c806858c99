#include "quorvane_belt_data/models/belt_drive_xy.h"

#include <utility>

namespace quorvane {

BeltDriveXY BeltDriveXY::copyWith(std::vector<PulleyXY> newPulleys, const Changes& c) const {
  return BeltDriveXY{
      .driveType = TDriveType::dtTwoPulley,
      .solutionType = c.solutionType.value_or(solutionType),
      .energyCost = energyCost,
      .hoursPerWeek = hoursPerWeek,
      .weeksPerYear = weeksPerYear,
      .annualEnergy = annualEnergy,
      .section = c.section ? c.section : section,
      .pulleys = std::move(newPulleys),
      .belt = c.belt.value_or(belt),
      .driveCost = driveCost,
      .isElectricMotorStandard = isElectricMotorStandard,
  };
}

BeltDriveXY BeltDriveXY::clone() const {
  std::vector<PulleyXY> copies;
  copies.reserve(pulleys.size());
  for (const PulleyXY& pulley : pulleys) copies.push_back(pulley.copyWith());
  return BeltDriveXY{
      .driveType = TDriveType::dtTwoPulley,
      .solutionType = solutionType,
      .energyCost = energyCost,
      .hoursPerWeek = hoursPerWeek,
      .weeksPerYear = weeksPerYear,
      .annualEnergy = annualEnergy,
      .section = section,
      .pulleys = std::move(copies),
      .belt = belt.copyWith(),
      .driveCost = driveCost,
      .isElectricMotorStandard = isElectricMotorStandard,
  };
}

void BeltDriveXY::updateProperties(Belt newBelt, bool newIsElectricMotorStandard,
                                   std::vector<PulleyXY> newPulleys, double newEnergyCost,
                                   double newHoursPerWeek, double newWeeksPerYear) {
  belt = std::move(newBelt);
  isElectricMotorStandard = newIsElectricMotorStandard;
  pulleys = std::move(newPulleys);
  energyCost = newEnergyCost;
  hoursPerWeek = newHoursPerWeek;
  weeksPerYear = newWeeksPerYear;
}

}  // namespace quorvane
