#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "BASEBELTLENGTH". Base belt length of one V or ribbed section.
struct BaseBeltLength {
  std::optional<std::string> section;         // "Section"
  std::optional<std::string> baseBeltLength;  // "Base belt length [mm]"

  // Reads one row object; a missing cell never fails by itself.
  static BaseBeltLength fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static BaseBeltLength fromCells(const CatalogueRow& row);

  bool operator==(const BaseBeltLength&) const = default;
};

}  // namespace quorvane
