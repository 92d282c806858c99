#pragma once

#include <optional>
#include <vector>

#include "quorvane_belt_data/models/belt.h"
#include "quorvane_belt_data/models/drive_enums.h"
#include "quorvane_belt_data/models/pulley_xy.h"
#include "quorvane_belt_data/models/section.h"

namespace quorvane {

// One two-pulley drive: pulleys in belt order ([0] driver, [1] driven) and its belt. Built with
// designated initializers; fields left out take the defaults below.
struct BeltDriveXY {
  TDriveType driveType = TDriveType::dtTwoPulley;
  TSolutionType solutionType = TSolutionType::stMultipleGen;
  double energyCost = 0.06;  // per kWh
  double hoursPerWeek = 168;
  double weeksPerYear = 52;
  double annualEnergy = 0;
  std::optional<Section> section{};  // copied along, never read
  std::vector<PulleyXY> pulleys{};
  Belt belt{};
  double driveCost = 0;
  bool isElectricMotorStandard = false;

  struct Changes {
    std::optional<Belt> belt{};
    std::optional<Section> section{};
    std::optional<TSolutionType> solutionType{};
  };

  // New drive with the given pulleys and the given values; what is not given is kept.
  BeltDriveXY copyWith(std::vector<PulleyXY> newPulleys, const Changes& changes) const;
  BeltDriveXY copyWith(std::vector<PulleyXY> newPulleys) const {
    return copyWith(std::move(newPulleys), Changes{});
  }

  // Pulleys copied with PulleyXY::copyWith (sharing their geometry records), belt with
  // Belt::copyWith.
  BeltDriveXY clone() const;

  void updateProperties(Belt newBelt, bool newIsElectricMotorStandard,
                        std::vector<PulleyXY> newPulleys, double newEnergyCost,
                        double newHoursPerWeek, double newWeeksPerYear);
};

}  // namespace quorvane
