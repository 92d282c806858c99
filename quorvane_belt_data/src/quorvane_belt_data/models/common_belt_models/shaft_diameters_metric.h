#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "SHAFTDIAMETERSMETRIC". One metric shaft size.
struct ShaftDiametersMetric {
  std::optional<std::string> extraColumnName1;  // "Extra Column Name 1"

  // Reads one row object; a missing cell never fails by itself.
  static ShaftDiametersMetric fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static ShaftDiametersMetric fromCells(const CatalogueRow& row);

  bool operator==(const ShaftDiametersMetric&) const = default;
};

}  // namespace quorvane
