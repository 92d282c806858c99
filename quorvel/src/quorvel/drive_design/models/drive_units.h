// Unit look-ups and conversions of single design inputs, free of any state holder.
#pragma once

#include <optional>
#include <string>

#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/shared/units.h"

namespace quorvel {

// The unit-map entry of `field`; none when the map or the entry is missing.
std::optional<std::string> unitEntryOf(const std::optional<FieldUnitMap>& map,
                                       DriveSpecField field);
// `value` of `field` in the calculation's units: a load in "Hp" to kW, a length in "In" to mm.
// Without a unit, or in any other unit, the value is taken as it is.
double toCalculationUnit(DriveSpecField field, double value,
                         const std::optional<std::string>& unit);

// A pulley of `type` as the calculation takes it: a V-belt diameter in millimetres (`unit` is the
// diameters' unit); tooth counts of a synchronous drive are never converted.
inline double pulleyForCalculation(DriveDesignType type, const std::string& unit, double value) {
  return type == DriveDesignType::existingTwoPulleyVBelt ? toMillimetres(unit, value) : value;
}

}  // namespace quorvel
