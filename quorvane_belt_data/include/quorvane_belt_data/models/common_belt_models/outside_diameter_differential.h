#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "OUTSIDEDIAMETERDIFFERENTIALS". Difference between outside and pitch
// diameter of one section.
struct OutsideDiameterDifferential {
  std::optional<std::string> section;                      // "Section"
  std::optional<std::string> outsideDiameterDifferential;  // "Outside diameter differential [mm]"

  // Reads one row object; a missing cell never fails by itself.
  static OutsideDiameterDifferential fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static OutsideDiameterDifferential fromCells(const CatalogueRow& row);

  bool operator==(const OutsideDiameterDifferential&) const = default;
};

}  // namespace quorvane
