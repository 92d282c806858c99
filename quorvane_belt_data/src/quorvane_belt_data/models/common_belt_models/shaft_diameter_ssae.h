#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "SHAFTDIAMETERSSAE". One inch shaft size as offered to the user,
// with its bore in millimetres.
struct ShaftDiameterSSAE {
  std::optional<std::string> extraColumnName1;  // "Extra Column Name 1"
  std::optional<std::string> extraColumnName2;  // "Extra Column Name 2"

  // Reads one row object; a missing cell never fails by itself.
  static ShaftDiameterSSAE fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static ShaftDiameterSSAE fromCells(const CatalogueRow& row);

  bool operator==(const ShaftDiameterSSAE&) const = default;
};

}  // namespace quorvane
