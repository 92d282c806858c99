#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

// A row of the catalogue table "MAXIMUMBELTSPEED". Maximum belt speed of one section; the section
// name stands in the first column.
struct MaximumBeltSpeed {
  std::optional<std::string> section;           // "Section Maximum belt speed [m/s]"
  std::optional<std::string> maximumBeltSpeed;  // "Extra Column Name 1"

  // Reads one row object; a missing cell never fails by itself.
  static MaximumBeltSpeed fromJson(const nlohmann::json& json);

  bool operator==(const MaximumBeltSpeed&) const = default;
};

}  // namespace quorvane
