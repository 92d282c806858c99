#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "MAXIMUMBELTSPEED". Maximum belt speed of one section; the section
// name stands in the first column.
struct MaximumBeltSpeed {
  std::optional<std::string> section;           // "Section Maximum belt speed [m/s]"
  std::optional<std::string> maximumBeltSpeed;  // "Extra Column Name 1"

  // Reads one row object; a missing cell never fails by itself.
  static MaximumBeltSpeed fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static MaximumBeltSpeed fromCells(const CatalogueRow& row);

  bool operator==(const MaximumBeltSpeed&) const = default;
};

}  // namespace quorvane
