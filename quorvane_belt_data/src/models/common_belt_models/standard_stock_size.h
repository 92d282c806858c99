#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "STANDARDSTOCKSIZES". One stock belt length of a section with its
// widths or belt counts, prices and article numbers.
struct StandardStockSize {
  std::optional<std::string> section;         // "Section"
  std::string pitchLength;                    // "Standard belt pitch length [mm]"
  std::vector<std::string> beltWidthA;        // "Belt Width[mm]"
  std::vector<std::string> beltWidthB;        // "Belt width [mm]"
  std::vector<std::string> beltCost;          // "Belt Cost[$]"
  std::vector<std::string> extraColumnName1;  // "Extra Column Name 1"
  std::vector<std::string> extraColumnName2;  // "Extra Column Name 2"
  std::string datumLength;                    // "Standard belt datum length [mm]"
  std::string effectiveLength;                // "Standard belt effective length [mm]"
  std::vector<std::string> bName;             // "BName"
  std::optional<std::string> cost;            // "Cost [$] "
  std::vector<std::string> productLine;       // "Product Line"
  std::vector<std::string> description;       // "Description"
  std::vector<std::string> sap;               // "SAP"
  std::vector<std::string> industryStandard;  // "Industry Standard"
  std::vector<double> listPrice;              // "List Price (USD)"

  // Reads one row object; a missing cell never fails by itself.
  static StandardStockSize fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static StandardStockSize fromCells(const CatalogueRow& row);

  bool operator==(const StandardStockSize&) const = default;
};

}  // namespace quorvane
