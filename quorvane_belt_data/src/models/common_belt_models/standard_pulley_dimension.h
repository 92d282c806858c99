#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "STANDARDPULLEYDIMENSIONS". Standard belt widths of one section with
// their face widths and groove counts.
struct StandardPulleyDimension {
  std::optional<std::string> section;                  // "Section"
  std::vector<std::string> beltWidth;                  // "Belt width [mm]"
  std::vector<std::string> sprocketFaceWidth;          // "Sprocket face width [mm]"
  std::vector<std::string> numberOfGrooves;            // "Number of grooves"
  std::optional<std::string> centreToCentreOfGrooves;  // "Centre to centre of grooves [mm]"
  std::optional<std::string>
      edgeOfPulleyToFirstGrooveCentre;  // "Edge of pulley to first groove centre [mm]"

  // Reads one row object; a missing cell never fails by itself.
  static StandardPulleyDimension fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static StandardPulleyDimension fromCells(const CatalogueRow& row);

  bool operator==(const StandardPulleyDimension&) const = default;
};

}  // namespace quorvane
