// The kinds of a drive design, its unit-bearing inputs and the quantity that fixes an existing
// drive's geometry, with the unit rules every design operation shares.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quorvel/provider/drive_design_kinds.h"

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

using FieldUnitMap = std::map<DriveSpecField, std::string>;

// The field that always shares `field`'s unit, if any.
std::optional<DriveSpecField> partnerOf(DriveSpecField field);

enum class DriveSpecTypeForCalculation { centerDistance, stockBeltLength, actualBeltLength };

// Stored in saved records: the texts must not change.
std::string driveSpecTypeText(DriveSpecTypeForCalculation kind);
// Exact comparison; any other text is the centre distance.
DriveSpecTypeForCalculation driveSpecTypeFromString(const std::string& text);

// Profile "dimension" / "power" values to unit texts; none for anything unknown.
std::optional<std::string> lengthUnitFromProfile(const std::optional<std::string>& dimension);
std::optional<std::string> powerUnitFromProfile(const std::optional<std::string>& power);
// `load` gets the power unit ("Hp" when none), every other field the length unit ("In").
FieldUnitMap profileUnitMap(const std::optional<std::string>& dimension,
                            const std::optional<std::string>& power);

// Between "In" and "mm" only; any other pair (the same unit included) gives none.
std::optional<double> convertData(const std::string& from, const std::string& to, double value);

// Shaft sizes offered for the shaft unit; both lists start with "Unknown".
const std::vector<std::string>& inchShaftSizes();
const std::vector<std::string>& metricShaftSizes();
const std::vector<std::string>& shaftSizesFor(const std::string& unit);

}  // namespace quorvel
