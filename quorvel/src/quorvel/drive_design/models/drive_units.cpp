#include "quorvel/drive_design/models/drive_units.h"

namespace quorvel {

std::optional<Unit> unitEntryOf(const std::optional<FieldUnitMap>& map, DriveSpecField field) {
  if (!map) return std::nullopt;
  const auto it = map->find(field);
  if (it == map->end()) return std::nullopt;
  return it->second;
}

double toCalculationUnit(DriveSpecField field, double value, std::optional<Unit> unit) {
  if (!unit) return value;
  if (field == DriveSpecField::load) return toKilowatts(*unit, value);
  return toMillimetres(*unit, value);
}

}  // namespace quorvel
