#include "quorvel/drive_design/models/saved_project_units.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace quorvel {

namespace {

// A stored unit the forms and the calculation do not know takes the same fallback as an empty
// one, everywhere alike, and is remembered so that the user can be told.
struct ProfileUnits {
  Unit length;
  Unit power;
  std::vector<std::string>* unknown;

  ProfileUnits(const std::optional<std::string>& dimension, const std::optional<std::string>& power,
               std::vector<std::string>* unknownUnits)
      : length(lengthUnitFromProfile(dimension).value_or(Unit::inch)),
        power(powerUnitFromProfile(power).value_or(Unit::horsepower)),
        unknown(unknownUnits) {}

  Unit lengthOr(const std::string& stored) const {
    return known(stored, {{"In", Unit::inch}, {"mm", Unit::millimetre}}).value_or(length);
  }
  Unit powerOr(const std::string& stored) const {
    return known(stored, {{"Hp", Unit::horsepower}, {"kW", Unit::kilowatt}}).value_or(power);
  }
  // The shaft sizes' unit is stored under its own names.
  Unit shaftOr(const std::string& stored) const {
    return known(stored, {{"Inch", Unit::inch}, {"MilliMeter", Unit::millimetre}}).value_or(length);
  }

 private:
  std::optional<Unit> known(const std::string& stored,
                            std::initializer_list<std::pair<const char*, Unit>> units) const {
    if (stored.empty()) return std::nullopt;
    for (const auto& [text, unit] : units) {
      if (stored == text) return unit;
    }
    if (unknown && std::find(unknown->begin(), unknown->end(), stored) == unknown->end()) {
      unknown->push_back(stored);
    }
    return std::nullopt;
  }
};

}  // namespace

FieldUnitMap restoredUnitsOf(const NewDriveDesignData& n,
                             const std::optional<std::string>& dimension,
                             const std::optional<std::string>& power,
                             std::vector<std::string>* unknownUnits) {
  const ProfileUnits profile(dimension, power, unknownUnits);
  FieldUnitMap map;
  map[DriveSpecField::load] = profile.powerOr(n.powerLoadUnit);
  map[DriveSpecField::centerDistance] = profile.lengthOr(n.centerDistanceUnit);
  map[DriveSpecField::minCCTravelDistance] = profile.lengthOr(n.cCTravelDistanceUnit);
  map[DriveSpecField::maxCCTravelDistance] = profile.lengthOr(n.cCTravelDistanceUnit);
  map[DriveSpecField::maxDriveRDiameter] = profile.lengthOr(n.maxDriveDiameterUnit);
  map[DriveSpecField::maxDriveNDiameter] = profile.lengthOr(n.maxDriveDiameterUnit);
  map[DriveSpecField::maxDriveRWidth] = profile.lengthOr(n.maxDriveWidthUnit);
  map[DriveSpecField::maxDriveNWidth] = profile.lengthOr(n.maxDriveWidthUnit);
  // One unit serves both shafts: the driver's; the driven one's is only checked.
  map[DriveSpecField::driveShaftSize] = profile.shaftOr(n.driveRShaftUnit);
  profile.shaftOr(n.driveNShaftUnit);
  map[DriveSpecField::driveRDiameter] = profile.length;
  map[DriveSpecField::driveNDiameter] = profile.length;
  map[DriveSpecField::beltWidth] = profile.length;
  return map;
}

FieldUnitMap restoredUnitsOf(const ExistingDriveDesignData& x,
                             const std::optional<std::string>& dimension,
                             const std::optional<std::string>& power,
                             std::vector<std::string>* unknownUnits) {
  const ProfileUnits profile(dimension, power, unknownUnits);
  FieldUnitMap map;
  map[DriveSpecField::load] = profile.powerOr(x.powerLoadUnit);
  map[DriveSpecField::centerDistance] = profile.lengthOr(x.distanceOrBeltLengthCalculationTypeUnit);
  for (auto field : {DriveSpecField::minCCTravelDistance, DriveSpecField::maxCCTravelDistance,
                     DriveSpecField::maxDriveRDiameter, DriveSpecField::maxDriveNDiameter,
                     DriveSpecField::maxDriveRWidth, DriveSpecField::maxDriveNWidth,
                     DriveSpecField::driveShaftSize}) {
    map[field] = profile.length;
  }
  const Unit diameterUnit = profile.lengthOr(x.driveDiameterUnit.value_or(""));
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
