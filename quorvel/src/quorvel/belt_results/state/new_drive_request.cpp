#include "quorvel/belt_results/state/new_drive_request.h"

#include "quorvel/drive_design/models/drive_units.h"

namespace quorvel {

namespace {

// `value` of `field` in the calculation's unit: "Hp" loads to kW, "In" lengths to mm; a field
// without a unit entry is taken as it is.
double inCalculationUnit(const DriveDesignState& d, DriveSpecField field, double value) {
  return toCalculationUnit(field, value, unitEntryOf(d.fieldToUnitMap, field));
}

}  // namespace

NewDriveRequest newDriveRequestFrom(const DriveDesignState& d) {
  using F = DriveSpecField;
  NewDriveRequest r;
  r.serviceFactorVBelt = d.serviceFactorVBelt;
  r.serviceFactorSynchronous = d.serviceFactorSynchronous;
  r.driveRShaftSize = d.selectedDriveRShaftSize;
  r.driveNShaftSize = d.selectedDriveNShaftSize;
  r.shaftSizeUnit = unitEntryOf(d.fieldToUnitMap, F::driveShaftSize).value_or("Mm");
  r.driveRSpeed = d.driveRSpeed;
  r.driveNSpeed = d.driveNSpeed;
  r.centerDistance = inCalculationUnit(d, F::centerDistance, d.centerDistance);
  r.speedTolerancePlus = d.driveNSpeedPositiveTolerance;
  r.speedToleranceMinus = d.driveNSpeedNegativeTolerance;
  r.load = inCalculationUnit(d, F::load, d.engineLoad);
  r.maxDriveRDiameter = inCalculationUnit(d, F::maxDriveRDiameter, d.maxDriveRDiameter);
  r.maxDriveNDiameter = inCalculationUnit(d, F::maxDriveNDiameter, d.maxDriveNDiameter);
  r.maxDriveRWidth = inCalculationUnit(d, F::maxDriveRWidth, d.maxDriveRWidth);
  r.maxDriveNWidth = inCalculationUnit(d, F::maxDriveNWidth, d.maxDriveNWidth);
  r.minCCTravelDistance = inCalculationUnit(d, F::minCCTravelDistance, d.minCCTravelDistance);
  r.maxCCTravelDistance = inCalculationUnit(d, F::maxCCTravelDistance, d.maxCCTravelDistance);
  r.hoursPerWeek = d.hoursPerWeek;
  r.weeksPerYear = d.weeksPerYear;
  r.energyCost = d.energyCost;
  r.isElectricMotorStandard = d.isElectricMotorStandard;
  return r;
}

}  // namespace quorvel
