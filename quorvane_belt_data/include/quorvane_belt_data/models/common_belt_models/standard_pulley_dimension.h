#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/text_list.h"

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "STANDARDPULLEYDIMENSIONS". Standard belt widths of one section with
// their face widths and groove counts.
struct StandardPulleyDimension {
  std::optional<std::string> section;                  // "Section"
  TextList beltWidth;                                  // "Belt width [mm]"
  TextList sprocketFaceWidth;                          // "Sprocket face width [mm]"
  TextList numberOfGrooves;                            // "Number of grooves"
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
