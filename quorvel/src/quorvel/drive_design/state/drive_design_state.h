// Every input of a new or an existing drive with its unit, the value lists an existing drive
// offers, the saved project being edited and the figures of the session drive the screen draws.
// States are never compared: every emitted copy reaches the listeners.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/provider/quorvane_belt_data_sdk_provider.h"

namespace quorvel {

struct DriveHistoryEntity;  // the saved project record, owned by the drive history

struct DriveDesignState {
  double driveRSpeed = 1750;
  double driveNSpeed = 1750;
  double engineLoad = 10;
  double centerDistance = 0;
  std::optional<double> serviceFactorSynchronous = 1.7;
  std::optional<double> serviceFactorVBelt = 1.2;
  double minCCTravelDistance = 65;
  double maxCCTravelDistance = 65;
  double maxDriveRDiameter = 0;
  double maxDriveNDiameter = 0;
  double maxDriveRWidth = 0;
  double maxDriveNWidth = 0;
  std::string selectedDriveRShaftSize;
  std::string selectedDriveNShaftSize;
  double driveNSpeedPositiveTolerance = 3;
  double driveNSpeedNegativeTolerance = 3;
  double hoursPerWeek = 168;
  double weeksPerYear = 52;
  double energyCost = 0.15;
  bool isElectricMotorStandard = true;
  bool isServiceFactorEnabled = false;
  bool isServiceFactorEmpty = false;
  std::optional<bool> serviceFactorChangedFlag;  // one-shot for the screen's factor fields
  std::optional<FieldUnitMap> fieldToUnitMap;
  bool isDriverFlanged = false;
  bool isDrivenFlanged = false;
  std::string driveDirection = "Clockwise";
  DriveDesignType driveDesignType = DriveDesignType::newDriveDesign;
  double driveRDiameter = 0;
  double driveNDiameter = 0;
  std::string adjustableDrive = "DriveN";
  std::vector<std::string> beltWidthOrGrooveList;
  std::string selectedBeltWidthOrGroove;
  std::vector<double> driveRDiameterOrTeethList;
  double selectedDriveRDiameterOrTeeth = 0;
  std::vector<double> driveNDiameterOrTeethList;
  double selectedDriveNDiameterOrTeeth = 0;
  DriveSpecTypeForCalculation driveSpecForCalculation = DriveSpecTypeForCalculation::centerDistance;
  double stockBeltLength = 0;
  std::vector<double> stockBeltLengthList;
  double actualBeltLength = 0;
  std::optional<std::vector<BeltDriveType>> selectedBelts;
  // The session drive's figures as the holder last read them (every emission reads them
  // afresh); not present before a drive is set up.
  DriveFigures driveFigures;
  bool updateTextFields = false;             // one-shot: rewrite the number fields
  bool clearServiceFactorDriveType = false;  // one-shot: pass the factors on as custom values
  std::shared_ptr<const DriveHistoryEntity> historyEntity;
  // What the user is told about units the design could not take (a reopened project's, the
  // profile's); empty when there is nothing to say.
  std::string restoreNotice;

  // A copy for the next emission: the one-shot flags are off unless set again.
  DriveDesignState next() const {
    DriveDesignState copy = *this;
    copy.updateTextFields = false;
    copy.clearServiceFactorDriveType = false;
    return copy;
  }

  bool isSetUp() const { return fieldToUnitMap && !fieldToUnitMap->empty(); }
  bool isExisting() const { return isExistingDesign(driveDesignType); }
  // The unit of a length `field`; millimetres when the map has none.
  LengthUnit lengthUnitOf(DriveSpecField field) const {
    if (fieldToUnitMap) {
      if (auto unit = fieldToUnitMap->lengthOf(field)) return *unit;
    }
    return LengthUnit::millimetre;
  }
  // The load's unit; kilowatts when the map has none.
  PowerUnit loadUnit() const {
    return fieldToUnitMap && fieldToUnitMap->load ? *fieldToUnitMap->load : PowerUnit::kilowatt;
  }
  const DriveFigures& figures() const { return driveFigures; }
};

}  // namespace quorvel
