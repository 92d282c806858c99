// The new-drive calculation's inputs taken from the drive design, converted to the
// calculation's units (mm, kW), and the defaults for missing service factors and shaft sizes.
#pragma once

#include <optional>
#include <string>

#include "drive_design/state/drive_design_state.h"
#include "provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

inline constexpr double kDefaultVBeltServiceFactor = 1.2;
inline constexpr double kDefaultSyncServiceFactor = 1.7;

// The 21 inputs of a new-drive calculation as the results screen hands them over.
struct NewDriveRequest {
  std::optional<double> serviceFactorVBelt;
  std::optional<double> serviceFactorSynchronous;
  std::string driveRShaftSize;
  std::string driveNShaftSize;
  std::string shaftSizeUnit = "Mm";
  double driveRSpeed = 0;
  double driveNSpeed = 0;
  double centerDistance = 0;  // mm
  double speedTolerancePlus = 0;
  double speedToleranceMinus = 0;
  double load = 0;  // kW
  double maxDriveRDiameter = 0;
  double maxDriveNDiameter = 0;
  double maxDriveRWidth = 0;
  double maxDriveNWidth = 0;
  double minCCTravelDistance = 0;
  double maxCCTravelDistance = 0;
  double hoursPerWeek = 0;
  double weeksPerYear = 0;
  double energyCost = 0;
  bool isElectricMotorStandard = false;
};

// A design input in the calculation's unit: "Hp" loads to kW, "In" lengths to mm; a field
// without a unit entry is taken as it is.
double convertToMm(const DriveDesignState& design, DriveSpecField field);
NewDriveRequest newDriveRequestFrom(const DriveDesignState& design);
// What the adapter receives: "Unknown" shaft sizes become "-1", missing factors their defaults.
NewDriveInputs toAdapterInputs(const NewDriveRequest& request);

}  // namespace quorvel
