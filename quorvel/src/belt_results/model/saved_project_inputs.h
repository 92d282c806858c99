// The design inputs a saved project records, taken from the drive design and service-factor
// holders as plain values, so that the record builders need no state holder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drive_design/models/drive_design_type.h"

namespace quorvel {

struct SavedProjectInputs {
  DriveDesignType driveDesignType = DriveDesignType::newDriveDesign;
  double driveRSpeed = 0;
  double driveNSpeed = 0;
  double engineLoad = 0;
  double centerDistance = 0;
  std::optional<double> serviceFactorSynchronous;
  std::optional<double> serviceFactorVBelt;
  double minCCTravelDistance = 0;
  double maxCCTravelDistance = 0;
  double maxDriveRDiameter = 0;
  double maxDriveNDiameter = 0;
  double maxDriveRWidth = 0;
  double maxDriveNWidth = 0;
  std::string selectedDriveRShaftSize;
  std::string selectedDriveNShaftSize;
  double driveNSpeedPositiveTolerance = 0;
  double driveNSpeedNegativeTolerance = 0;
  double hoursPerWeek = 0;
  double weeksPerYear = 0;
  double energyCost = 0;
  bool isElectricMotorStandard = false;
  std::optional<FieldUnitMap> fieldToUnitMap;
  bool isDriverFlanged = false;
  bool isDrivenFlanged = false;
  std::string driveDirection;
  std::string adjustableDrive;
  std::string selectedBeltWidthOrGroove;
  double selectedDriveRDiameterOrTeeth = 0;
  double selectedDriveNDiameterOrTeeth = 0;
  DriveSpecTypeForCalculation driveSpecForCalculation = DriveSpecTypeForCalculation::centerDistance;
  double stockBeltLength = 0;
  double actualBeltLength = 0;
  // Codes of the selected belt sections in list order; empty when none were chosen.
  std::vector<int> selectedBeltCodes;
  // Of the service-factor holder.
  std::string operatingCondition = "normal";
  double selectedSyncServiceFactor = 0;
  double selectedVBeltServiceFactor = 0;
  std::optional<std::string> driverTypeId;
  std::optional<std::string> drivenTypeId;

  // The unit-map entry of `field`, none when the map or the entry is missing.
  std::optional<std::string> unitOf(DriveSpecField field) const {
    if (!fieldToUnitMap) return std::nullopt;
    auto it = fieldToUnitMap->find(field);
    if (it == fieldToUnitMap->end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace quorvel
