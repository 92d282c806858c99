#include "quorvel/drive_design/models/drive_units.h"

namespace quorvel {

std::optional<LengthUnit> lengthEntryOf(const std::optional<FieldUnitMap>& map,
                                        DriveSpecField field) {
  return map ? map->lengthOf(field) : std::nullopt;
}

std::optional<PowerUnit> loadEntryOf(const std::optional<FieldUnitMap>& map) {
  return map ? map->load : std::nullopt;
}

double toCalculationUnit(double value, std::optional<LengthUnit> unit) {
  return unit ? toMillimetres(*unit, value) : value;
}

double toCalculationUnit(double value, std::optional<PowerUnit> unit) {
  return unit ? toKilowatts(*unit, value) : value;
}

}  // namespace quorvel
