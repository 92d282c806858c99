#include "quorvel/drive_design/models/drive_units.h"

namespace quorvel {

std::optional<std::string> unitEntryOf(const std::optional<FieldUnitMap>& map,
                                       DriveSpecField field) {
  if (!map) return std::nullopt;
  const auto it = map->find(field);
  if (it == map->end()) return std::nullopt;
  return it->second;
}

double toCalculationUnit(DriveSpecField field, double value,
                         const std::optional<std::string>& unit) {
  if (!unit) return value;
  if (field == DriveSpecField::load) return *unit == "Hp" ? horsepowerToKilowatts(value) : value;
  return toMillimetres(*unit, value);
}

}  // namespace quorvel
