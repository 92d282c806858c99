#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "TEETHCORRECTION". Rating correction factor for a number of teeth in
// mesh; no section column.
struct TeethCorrection {
  std::optional<std::string> teethInMesh;            // "Teeth in mesh"
  std::optional<std::string> teethCorrectionFactor;  // "Teeth correction factor"

  // Reads one row object; a missing cell never fails by itself.
  static TeethCorrection fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static TeethCorrection fromCells(const CatalogueRow& row);

  bool operator==(const TeethCorrection&) const = default;
};

}  // namespace quorvane
