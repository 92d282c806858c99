#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "SECTIONSELECTIONGRAPHS". One vertex of a section's selection chart
// (log design power, log faster shaft speed).
struct SectionSelectionGraph {
  std::optional<std::string> section;              // "Section"
  std::optional<std::string> logDesignPower;       // "Log design power [kW]"
  std::optional<std::string> logFasterShaftSpeed;  // "Log speed of faster shaft [rpm]"

  // Reads one row object; a missing cell never fails by itself.
  static SectionSelectionGraph fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static SectionSelectionGraph fromCells(const CatalogueRow& row);

  bool operator==(const SectionSelectionGraph&) const = default;
};

}  // namespace quorvane
