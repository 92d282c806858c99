#include "quorvel/belt_results/state/new_drive_inputs.h"

#include <string>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/models/drive_units.h"

namespace quorvel {

namespace {

// A length `field`'s value in millimetres; a field without a unit entry is taken as it is.
double inCalculationUnit(const DriveDesignState& d, DriveSpecField field, double value) {
  return toCalculationUnit(value, lengthEntryOf(d.fieldToUnitMap, field));
}

// The shaft size as the calculation takes it: "-1" skips the shaft-size check.
std::string shaftSizeInput(const std::string& size) {
  return size == "Unknown" ? "-1" : size;
}

}  // namespace

NewDriveInputs newDriveInputsFrom(const DriveDesignState& d) {
  using F = DriveSpecField;
  NewDriveInputs in;
  in.vBeltServiceFactor = d.serviceFactorVBelt.value_or(kDefaultVBeltServiceFactor);
  in.syncServiceFactor = d.serviceFactorSynchronous.value_or(kDefaultSyncServiceFactor);
  in.driverShaftSize = shaftSizeInput(d.selectedDriveRShaftSize);
  in.drivenShaftSize = shaftSizeInput(d.selectedDriveNShaftSize);
  // The calculation's shaft texts: SAE sizes on "In", metric on "Mm".
  in.shaftUnit =
      lengthEntryOf(d.fieldToUnitMap, F::driveShaftSize) == LengthUnit::inch ? "In" : "Mm";
  in.driverSpeed = d.driveRSpeed;
  in.drivenSpeed = d.driveNSpeed;
  in.centreDistance = inCalculationUnit(d, F::centerDistance, d.centerDistance);
  in.drivenSpeedPlusTolerance = d.driveNSpeedPositiveTolerance;
  in.drivenSpeedMinusTolerance = d.driveNSpeedNegativeTolerance;
  in.power = toCalculationUnit(d.engineLoad, loadEntryOf(d.fieldToUnitMap));
  in.driverMaxDiameter = inCalculationUnit(d, F::maxDriveRDiameter, d.maxDriveRDiameter);
  in.drivenMaxDiameter = inCalculationUnit(d, F::maxDriveNDiameter, d.maxDriveNDiameter);
  in.driverMaxWidth = inCalculationUnit(d, F::maxDriveRWidth, d.maxDriveRWidth);
  in.drivenMaxWidth = inCalculationUnit(d, F::maxDriveNWidth, d.maxDriveNWidth);
  in.installationTravel = inCalculationUnit(d, F::minCCTravelDistance, d.minCCTravelDistance);
  in.takeUpTravel = inCalculationUnit(d, F::maxCCTravelDistance, d.maxCCTravelDistance);
  in.hoursPerWeek = d.hoursPerWeek;
  in.weeksPerYear = d.weeksPerYear;
  in.energyCost = d.energyCost;
  in.motorStandard = d.isElectricMotorStandard;
  return in;
}

}  // namespace quorvel
