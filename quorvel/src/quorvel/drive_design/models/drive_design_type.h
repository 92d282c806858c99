// The kinds of a drive design, its unit-bearing inputs and the quantity that fixes an existing
// drive's geometry, with the unit rules every design operation shares.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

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

using FieldUnitMap = std::map<DriveSpecField, Unit>;

// The field that always shares `field`'s unit, if any.
std::optional<DriveSpecField> partnerOf(DriveSpecField field);

enum class DriveSpecTypeForCalculation { centerDistance, stockBeltLength, actualBeltLength };

// Stored in saved records: the texts must not change.
std::string driveSpecTypeText(DriveSpecTypeForCalculation kind);
// Exact comparison; any other text is the centre distance.
DriveSpecTypeForCalculation driveSpecTypeFromString(const std::string& text);

// The profile's "dimension" ("Inches", "Millimetre") and "power" ("Horsepower", "Kilowatts")
// texts; none for anything else.
std::optional<Unit> lengthUnitFromProfile(const std::optional<std::string>& dimension);
std::optional<Unit> powerUnitFromProfile(const std::optional<std::string>& power);
// `load` gets the power unit (horsepower when none), every other field the length unit
// (inches when none).
FieldUnitMap profileUnitMap(const std::optional<std::string>& dimension,
                            const std::optional<std::string>& power);

// Between inches and millimetres only; any other pair (the same unit included) gives none.
std::optional<double> convertData(Unit from, Unit to, double value);

// Shaft sizes offered for the shaft unit; both lists start with "Unknown".
const std::vector<std::string>& inchShaftSizes();
const std::vector<std::string>& metricShaftSizes();
const std::vector<std::string>& shaftSizesFor(Unit unit);

}  // namespace quorvel
