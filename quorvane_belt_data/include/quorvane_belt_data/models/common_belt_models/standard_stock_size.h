#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "quorvane_belt_data/models/text_list.h"

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "STANDARDSTOCKSIZES". One stock belt length of a section with its
// widths or belt counts, prices and article numbers.
struct StandardStockSize {
  std::optional<std::string> section;  // "Section"
  std::string pitchLength;             // "Standard belt pitch length [mm]"
  TextList beltWidthA;                 // "Belt Width[mm]"
  TextList beltWidthB;                 // "Belt width [mm]"
  TextList beltCost;                   // "Belt Cost[$]"
  TextList extraColumnName1;           // "Extra Column Name 1"
  TextList extraColumnName2;           // "Extra Column Name 2"
  std::string datumLength;             // "Standard belt datum length [mm]"
  std::string effectiveLength;         // "Standard belt effective length [mm]"
  TextList bName;                      // "BName"
  std::optional<std::string> cost;     // "Cost [$] "
  TextList productLine;                // "Product Line"
  TextList description;                // "Description"
  TextList sap;                        // "SAP"
  TextList industryStandard;           // "Industry Standard"
  std::vector<double> listPrice;       // "List Price (USD)"

  // Reads one row object; a missing cell never fails by itself.
  static StandardStockSize fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static StandardStockSize fromCells(const CatalogueRow& row);

  bool operator==(const StandardStockSize&) const = default;
};

}  // namespace quorvane
