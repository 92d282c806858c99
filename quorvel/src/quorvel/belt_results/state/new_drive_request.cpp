#include "quorvel/belt_results/state/new_drive_request.h"

#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/drive_design/state/saved_project_mapping.h"

namespace quorvel {

NewDriveRequest newDriveRequestFrom(const DriveDesignState& d) {
  NewDriveRequest r;
  r.serviceFactorVBelt = d.serviceFactorVBelt;
  r.serviceFactorSynchronous = d.serviceFactorSynchronous;
  r.driveRShaftSize = d.selectedDriveRShaftSize;
  r.driveNShaftSize = d.selectedDriveNShaftSize;
  r.shaftSizeUnit = unitEntryOf(d.fieldToUnitMap, DriveSpecField::driveShaftSize).value_or("Mm");
  r.driveRSpeed = d.driveRSpeed;
  r.driveNSpeed = d.driveNSpeed;
  r.centerDistance = convertToMm(d, DriveSpecField::centerDistance);
  r.speedTolerancePlus = d.driveNSpeedPositiveTolerance;
  r.speedToleranceMinus = d.driveNSpeedNegativeTolerance;
  r.load = convertToMm(d, DriveSpecField::load);
  r.maxDriveRDiameter = convertToMm(d, DriveSpecField::maxDriveRDiameter);
  r.maxDriveNDiameter = convertToMm(d, DriveSpecField::maxDriveNDiameter);
  r.maxDriveRWidth = convertToMm(d, DriveSpecField::maxDriveRWidth);
  r.maxDriveNWidth = convertToMm(d, DriveSpecField::maxDriveNWidth);
  r.minCCTravelDistance = convertToMm(d, DriveSpecField::minCCTravelDistance);
  r.maxCCTravelDistance = convertToMm(d, DriveSpecField::maxCCTravelDistance);
  r.hoursPerWeek = d.hoursPerWeek;
  r.weeksPerYear = d.weeksPerYear;
  r.energyCost = d.energyCost;
  r.isElectricMotorStandard = d.isElectricMotorStandard;
  return r;
}

}  // namespace quorvel
