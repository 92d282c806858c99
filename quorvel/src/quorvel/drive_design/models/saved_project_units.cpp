#include "quorvel/drive_design/models/saved_project_units.h"

namespace quorvel {

namespace {

struct ProfileUnits {
  std::string length;
  std::string power;

  ProfileUnits(const std::optional<std::string>& dimension, const std::optional<std::string>& power)
      : length(lengthUnitFromProfile(dimension).value_or("In")),
        power(powerUnitFromProfile(power).value_or("Hp")) {}

  std::string lengthOr(const std::string& stored) const { return stored.empty() ? length : stored; }
  std::string powerOr(const std::string& stored) const { return stored.empty() ? power : stored; }
};

}  // namespace

FieldUnitMap restoredUnitsOf(const NewDriveDesignData& n,
                             const std::optional<std::string>& dimension,
                             const std::optional<std::string>& power) {
  const ProfileUnits profile(dimension, power);
  FieldUnitMap map;
  map[DriveSpecField::load] = profile.powerOr(n.powerLoadUnit);
  map[DriveSpecField::centerDistance] = profile.lengthOr(n.centerDistanceUnit);
  map[DriveSpecField::minCCTravelDistance] = profile.lengthOr(n.cCTravelDistanceUnit);
  map[DriveSpecField::maxCCTravelDistance] = profile.lengthOr(n.cCTravelDistanceUnit);
  map[DriveSpecField::maxDriveRDiameter] = profile.lengthOr(n.maxDriveDiameterUnit);
  map[DriveSpecField::maxDriveNDiameter] = profile.lengthOr(n.maxDriveDiameterUnit);
  map[DriveSpecField::maxDriveRWidth] = profile.lengthOr(n.maxDriveWidthUnit);
  map[DriveSpecField::maxDriveNWidth] = profile.lengthOr(n.maxDriveWidthUnit);
  map[DriveSpecField::driveShaftSize] = n.driveRShaftUnit == "Inch" ? "In" : "mm";
  map[DriveSpecField::driveRDiameter] = profile.length;
  map[DriveSpecField::driveNDiameter] = profile.length;
  map[DriveSpecField::beltWidth] = profile.length;
  return map;
}

FieldUnitMap restoredUnitsOf(const ExistingDriveDesignData& x,
                             const std::optional<std::string>& dimension,
                             const std::optional<std::string>& power) {
  const ProfileUnits profile(dimension, power);
  FieldUnitMap map;
  map[DriveSpecField::load] = profile.powerOr(x.powerLoadUnit);
  map[DriveSpecField::centerDistance] = profile.lengthOr(x.distanceOrBeltLengthCalculationTypeUnit);
  for (auto field : {DriveSpecField::minCCTravelDistance, DriveSpecField::maxCCTravelDistance,
                     DriveSpecField::maxDriveRDiameter, DriveSpecField::maxDriveNDiameter,
                     DriveSpecField::maxDriveRWidth, DriveSpecField::maxDriveNWidth,
                     DriveSpecField::driveShaftSize}) {
    map[field] = profile.length;
  }
  const std::string diameterUnit = profile.lengthOr(x.driveDiameterUnit.value_or(""));
  map[DriveSpecField::driveRDiameter] = diameterUnit;
  map[DriveSpecField::driveNDiameter] = diameterUnit;
  map[DriveSpecField::beltWidth] = profile.lengthOr(x.beltWidthUnit.value_or(""));
  return map;
}

std::string adjustableDriveOf(int adjustablePulleyIndex) {
  return adjustablePulleyIndex == 1 ? "DriveN" : "DriveR";
}

std::string driveDirectionOf(bool isClockWise) {
  return isClockWise ? "Clockwise" : "Counter-Clockwise";
}

}  // namespace quorvel
