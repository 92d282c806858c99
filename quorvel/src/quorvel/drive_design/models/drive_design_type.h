// The kinds of a drive design, its unit-bearing inputs and the quantity that fixes an existing
// drive's geometry, with the unit rules every design operation shares.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/profile/models/profile_units.h"
#include "quorvel/provider/drive_design_kinds.h"
#include "quorvel/shared/units.h"

namespace quorvel {

// The twelve inputs that carry a unit, keys of the unit map.
enum class DriveSpecField {
  load,
  centerDistance,
  minCCTravelDistance,
  maxCCTravelDistance,
  maxDriveRDiameter,
  maxDriveNDiameter,
  maxDriveRWidth,
  maxDriveNWidth,
  driveShaftSize,
  driveRDiameter,
  driveNDiameter,
  beltWidth,
};

// The units of the unit-bearing inputs, each of its own quantity: the load's power unit and
// the other fields' length units (an entry for the load there is never read).
struct FieldUnitMap {
  std::optional<PowerUnit> load;
  std::map<DriveSpecField, LengthUnit> lengths;

  bool empty() const { return !load && lengths.empty(); }
  // The unit of a length field; none for the load or a field without one.
  std::optional<LengthUnit> lengthOf(DriveSpecField field) const;
  bool operator==(const FieldUnitMap&) const = default;
};

// The field that always shares `field`'s unit, if any.
std::optional<DriveSpecField> partnerOf(DriveSpecField field);

enum class DriveSpecTypeForCalculation { centerDistance, stockBeltLength, actualBeltLength };

// Stored in saved records: the texts must not change.
std::string driveSpecTypeText(DriveSpecTypeForCalculation kind);
// Exact comparison; any other text is the centre distance.
DriveSpecTypeForCalculation driveSpecTypeFromString(const std::string& text);

// The profile's "dimension" ("Inches", "Millimetre"), "power" ("Horsepower", "Kilowatts") and
// "force" ("Newton", "Lbs") texts; none for anything else.
std::optional<LengthUnit> lengthUnitFromProfile(const std::optional<std::string>& dimension);
std::optional<PowerUnit> powerUnitFromProfile(const std::optional<std::string>& power);
std::optional<ForceUnit> forceUnitFromProfile(const std::optional<std::string>& force);

// The profile's units as the design and its reports take them: inches, horsepower and newtons
// where the profile names none (no profile yet, or no entry). A text the profile holds that names
// no unit of its kind is refused, never read as a unit: the default is used and the text is kept,
// so the user can be told.
struct ProfileUnitChoice {
  LengthUnit length = kDefaultProfileLength;
  PowerUnit power = kDefaultProfilePower;
  ForceUnit force = kDefaultProfileForce;
  std::optional<std::string> unknownLength;
  std::optional<std::string> unknownPower;
  std::optional<std::string> unknownForce;
};
ProfileUnitChoice profileUnitChoice(const std::optional<std::string>& dimension,
                                    const std::optional<std::string>& power,
                                    const std::optional<std::string>& force);
// `load` gets the power unit, every other field the length unit.
FieldUnitMap profileUnitMap(LengthUnit length, PowerUnit power);
// What the design screen tells the user about refused profile texts; empty when none.
std::string profileUnitNotice(const ProfileUnitChoice& choice);

// Between inches and millimetres; the same unit gives none.
std::optional<double> convertData(LengthUnit from, LengthUnit to, double value);

// Shaft sizes offered for the shaft unit; both lists start with "Unknown".
const std::vector<std::string>& inchShaftSizes();
const std::vector<std::string>& metricShaftSizes();
const std::vector<std::string>& shaftSizesFor(LengthUnit unit);

}  // namespace quorvel
