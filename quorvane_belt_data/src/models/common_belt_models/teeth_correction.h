#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

// A row of the catalogue table "TEETHCORRECTION". Rating correction factor for a number of teeth in
// mesh; no section column.
struct TeethCorrection {
  std::optional<std::string> teethInMesh;            // "Teeth in mesh"
  std::optional<std::string> teethCorrectionFactor;  // "Teeth correction factor"

  // Reads one row object; a missing cell never fails by itself.
  static TeethCorrection fromJson(const nlohmann::json& json);

  bool operator==(const TeethCorrection&) const = default;
};

}  // namespace quorvane
