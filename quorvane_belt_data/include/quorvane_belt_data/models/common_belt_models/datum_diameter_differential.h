#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "DATUMDIAMETERDIFFERENTIALS". Datum and effective diameter
// differentials of one V or ribbed section.
struct DatumDiameterDifferential {
  std::optional<std::string> section;                    // "Section"
  std::optional<std::string> datumDiameterDifferential;  // "Datum diameter differential [mm]"
  std::optional<std::string>
      effectiveDiameterDifferential;  // "Effective diameter differential [mm]"

  // Reads one row object; a missing cell never fails by itself.
  static DatumDiameterDifferential fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static DatumDiameterDifferential fromCells(const CatalogueRow& row);

  bool operator==(const DatumDiameterDifferential&) const = default;
};

}  // namespace quorvane
