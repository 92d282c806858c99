#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "BACKSIDEDIAMETERDIFFERENTIALS". Diameter differential of one
// section for a pulley running on the belt back.
struct BackSideDiameterDifferential {
  std::optional<std::string> section;                       // "Section"
  std::optional<std::string> backsideDiameterDifferential;  // "Backside diameter differential [mm]"

  // Reads one row object; a missing cell never fails by itself.
  static BackSideDiameterDifferential fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static BackSideDiameterDifferential fromCells(const CatalogueRow& row);

  bool operator==(const BackSideDiameterDifferential&) const = default;
};

}  // namespace quorvane
