/*
 * Flattens the drive design and the service factor state into the one value that a project save
 * takes. The design's numbers are copied as they stand, without unit conversion, so the copied
 * unit map has to travel with them to keep them readable. Selected belts shrink to their codes,
 * and the driver and driven types to their ids.
 */
#include "belt_results/state/saved_project_inputs_of.h"

namespace quorvel {

SavedProjectInputs savedProjectInputsOf(const DriveDesignState& d, const ServiceFactorState& sf) {
  SavedProjectInputs in;
  in.driveDesignType = d.driveDesignType;
  in.driveRSpeed = d.driveRSpeed;
  in.driveNSpeed = d.driveNSpeed;
  in.engineLoad = d.engineLoad;
  in.centerDistance = d.centerDistance;
  in.serviceFactorSynchronous = d.serviceFactorSynchronous;
  in.serviceFactorVBelt = d.serviceFactorVBelt;
  in.minCCTravelDistance = d.minCCTravelDistance;
  in.maxCCTravelDistance = d.maxCCTravelDistance;
  in.maxDriveRDiameter = d.maxDriveRDiameter;
  in.maxDriveNDiameter = d.maxDriveNDiameter;
  in.maxDriveRWidth = d.maxDriveRWidth;
  in.maxDriveNWidth = d.maxDriveNWidth;
  in.selectedDriveRShaftSize = d.selectedDriveRShaftSize;
  in.selectedDriveNShaftSize = d.selectedDriveNShaftSize;
  in.driveNSpeedPositiveTolerance = d.driveNSpeedPositiveTolerance;
  in.driveNSpeedNegativeTolerance = d.driveNSpeedNegativeTolerance;
  in.hoursPerWeek = d.hoursPerWeek;
  in.weeksPerYear = d.weeksPerYear;
  in.energyCost = d.energyCost;
  in.isElectricMotorStandard = d.isElectricMotorStandard;
  in.fieldToUnitMap = d.fieldToUnitMap;
  in.isDriverFlanged = d.isDriverFlanged;
  in.isDrivenFlanged = d.isDrivenFlanged;
  in.driveDirection = d.driveDirection;
  in.adjustableDrive = d.adjustableDrive;
  in.selectedBeltWidthOrGroove = d.selectedBeltWidthOrGroove;
  in.selectedDriveRDiameterOrTeeth = d.selectedDriveRDiameterOrTeeth;
  in.selectedDriveNDiameterOrTeeth = d.selectedDriveNDiameterOrTeeth;
  in.driveSpecForCalculation = d.driveSpecForCalculation;
  in.stockBeltLength = d.stockBeltLength;
  in.actualBeltLength = d.actualBeltLength;
  // No selection and an empty one both leave the code list empty; otherwise the codes keep the
  // order of the belts, duplicates included.
  if (d.selectedBelts) {
    for (const auto& belt : *d.selectedBelts) in.selectedBeltCodes.push_back(belt.code);
  }
  in.operatingCondition = operatingConditionName(sf.operatingCondition);
  // These selected factors come from the service factor state and are kept apart from the two
  // factors copied from the design above.
  in.selectedSyncServiceFactor = sf.selectedSyncServiceFactor;
  in.selectedVBeltServiceFactor = sf.selectedVBeltServiceFactor;
  // Without a selected type, the id keeps the default it has in SavedProjectInputs.
  if (auto driver = sf.getSelectedDriverType()) in.driverTypeId = driver->id;
  if (auto driven = sf.getSelectedDrivenType()) in.drivenTypeId = driven->id;
  return in;
}

}  // namespace quorvel
