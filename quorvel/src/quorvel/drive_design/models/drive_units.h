// Unit look-ups and conversions of single design inputs, free of any state holder.
#pragma once

#include <optional>
#include <string>

#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/shared/units.h"

namespace quorvel {

// The unit-map entry of a length `field` and of the load; none when the map or the entry is
// missing.
std::optional<LengthUnit> lengthEntryOf(const std::optional<FieldUnitMap>& map,
                                        DriveSpecField field);
std::optional<PowerUnit> loadEntryOf(const std::optional<FieldUnitMap>& map);
// A value in the calculation's units: a length in inches to mm, a load in horsepower to kW.
// Without a unit the value is taken as it is.
double toCalculationUnit(double value, std::optional<LengthUnit> unit);
double toCalculationUnit(double value, std::optional<PowerUnit> unit);

// A pulley of `type` as the calculation takes it: a V-belt diameter in millimetres (`unit` is the
// diameters' unit); tooth counts of a synchronous drive are never converted.
inline double pulleyForCalculation(DriveDesignType type, LengthUnit unit, double value) {
  return type == DriveDesignType::existingTwoPulleyVBelt ? toMillimetres(unit, value) : value;
}

}  // namespace quorvel
