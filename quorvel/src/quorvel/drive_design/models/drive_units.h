// Unit look-ups and conversions of single design inputs, free of any state holder.
#pragma once

#include <optional>
#include <string>

#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/shared/units.h"

namespace quorvel {

// The unit-map entry of `field`; none when the map or the entry is missing.
std::optional<Unit> unitEntryOf(const std::optional<FieldUnitMap>& map, DriveSpecField field);
// `value` of `field` in the calculation's units: a load in horsepower to kW, a length in inches
// to mm. Without a unit the value is taken as it is.
double toCalculationUnit(DriveSpecField field, double value, std::optional<Unit> unit);

// A pulley of `type` as the calculation takes it: a V-belt diameter in millimetres (`unit` is the
// diameters' unit); tooth counts of a synchronous drive are never converted.
inline double pulleyForCalculation(DriveDesignType type, Unit unit, double value) {
  return type == DriveDesignType::existingTwoPulleyVBelt ? toMillimetres(unit, value) : value;
}

}  // namespace quorvel
