#include "quorvel/drive_design/models/saved_project_units.h"

#include <algorithm>

namespace quorvel {

namespace {

// A stored unit the forms and the calculation do not know takes the same fallback as an empty
// one, everywhere alike, and is remembered so that the user can be told. The profile's own
// refused texts are told by the design, not here.
struct ProfileUnits {
  LengthUnit length;
  PowerUnit power;
  std::vector<std::string>* unknown;

  ProfileUnits(const ProfileUnitChoice& profile, std::vector<std::string>* unknownUnits)
      : length(profile.length), power(profile.power), unknown(unknownUnits) {}

  LengthUnit lengthOr(const std::string& stored) const {
    return known(stored, lengthUnitFromText(stored)).value_or(length);
  }
  PowerUnit powerOr(const std::string& stored) const {
    return known(stored, powerUnitFromText(stored)).value_or(power);
  }
  // The shaft sizes' unit is stored under its own names.
  LengthUnit shaftOr(const std::string& stored) const {
    return known(stored, shaftUnitFromRecord(stored)).value_or(length);
  }

 private:
  template <typename U>
  std::optional<U> known(const std::string& stored, std::optional<U> unit) const {
    if (stored.empty() || unit) return unit;
    if (unknown && std::find(unknown->begin(), unknown->end(), stored) == unknown->end()) {
      unknown->push_back(stored);
    }
    return std::nullopt;
  }
};

}  // namespace

std::string_view shaftUnitRecordText(LengthUnit unit) {
  return unit == LengthUnit::millimetre ? "MilliMeter" : "Inch";
}

std::optional<LengthUnit> shaftUnitFromRecord(std::string_view text) {
  for (LengthUnit unit : {LengthUnit::millimetre, LengthUnit::inch}) {
    if (text == shaftUnitRecordText(unit)) return unit;
  }
  return std::nullopt;
}

FieldUnitMap restoredUnitsOf(const NewDriveDesignData& n,
                             const std::optional<std::string>& dimension,
                             const std::optional<std::string>& power,
                             std::vector<std::string>* unknownUnits) {
  const ProfileUnits profile(profileUnitChoice(dimension, power, std::nullopt), unknownUnits);
  FieldUnitMap map;
  auto& lengths = map.lengths;
  map.load = profile.powerOr(n.powerLoadUnit);
  lengths[DriveSpecField::centerDistance] = profile.lengthOr(n.centerDistanceUnit);
  lengths[DriveSpecField::minCCTravelDistance] = profile.lengthOr(n.cCTravelDistanceUnit);
  lengths[DriveSpecField::maxCCTravelDistance] = profile.lengthOr(n.cCTravelDistanceUnit);
  lengths[DriveSpecField::maxDriveRDiameter] = profile.lengthOr(n.maxDriveDiameterUnit);
  lengths[DriveSpecField::maxDriveNDiameter] = profile.lengthOr(n.maxDriveDiameterUnit);
  lengths[DriveSpecField::maxDriveRWidth] = profile.lengthOr(n.maxDriveWidthUnit);
  lengths[DriveSpecField::maxDriveNWidth] = profile.lengthOr(n.maxDriveWidthUnit);
  // One unit serves both shafts: the driver's; the driven one's is only checked.
  lengths[DriveSpecField::driveShaftSize] = profile.shaftOr(n.driveRShaftUnit);
  profile.shaftOr(n.driveNShaftUnit);
  lengths[DriveSpecField::driveRDiameter] = profile.length;
  lengths[DriveSpecField::driveNDiameter] = profile.length;
  lengths[DriveSpecField::beltWidth] = profile.length;
  return map;
}

FieldUnitMap restoredUnitsOf(const ExistingDriveDesignData& x,
                             const std::optional<std::string>& dimension,
                             const std::optional<std::string>& power,
                             std::vector<std::string>* unknownUnits) {
  const ProfileUnits profile(profileUnitChoice(dimension, power, std::nullopt), unknownUnits);
  FieldUnitMap map;
  auto& lengths = map.lengths;
  map.load = profile.powerOr(x.powerLoadUnit);
  lengths[DriveSpecField::centerDistance] =
      profile.lengthOr(x.distanceOrBeltLengthCalculationTypeUnit);
  for (auto field : {DriveSpecField::minCCTravelDistance, DriveSpecField::maxCCTravelDistance,
                     DriveSpecField::maxDriveRDiameter, DriveSpecField::maxDriveNDiameter,
                     DriveSpecField::maxDriveRWidth, DriveSpecField::maxDriveNWidth,
                     DriveSpecField::driveShaftSize}) {
    lengths[field] = profile.length;
  }
  const LengthUnit diameterUnit = profile.lengthOr(x.driveDiameterUnit.value_or(""));
  lengths[DriveSpecField::driveRDiameter] = diameterUnit;
  lengths[DriveSpecField::driveNDiameter] = diameterUnit;
  lengths[DriveSpecField::beltWidth] = profile.lengthOr(x.beltWidthUnit.value_or(""));
  return map;
}

std::string adjustableDriveOf(int adjustablePulleyIndex) {
  return adjustablePulleyIndex == 1 ? "DriveN" : "DriveR";
}

std::string driveDirectionOf(bool isClockWise) {
  return isClockWise ? "Clockwise" : "Counter-Clockwise";
}

}  // namespace quorvel
