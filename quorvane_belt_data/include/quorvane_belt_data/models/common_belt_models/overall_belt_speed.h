#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "OVERALLBELTSPEED". Overall belt speed limit of one section; the
// section name stands in the first column.
struct OverallBeltSpeed {
  std::optional<std::string> section;           // "Section Overall belt speed [m/s]"
  std::optional<std::string> overallBeltSpeed;  // "Extra Column Name 1"

  // Reads one row object; a missing cell never fails by itself.
  static OverallBeltSpeed fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static OverallBeltSpeed fromCells(const CatalogueRow& row);

  bool operator==(const OverallBeltSpeed&) const = default;
};

}  // namespace quorvane
