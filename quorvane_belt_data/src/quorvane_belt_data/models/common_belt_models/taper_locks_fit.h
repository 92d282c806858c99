#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "TAPERLOCKSFIT". Shaft diameter range of one taper-lock bush fit.
struct TaperLocksFit {
  std::optional<std::string> nominalTaperLockBushFit;  // "Nominal taper-lock bush fit"
  std::optional<std::string> minShaftDiameter;  // "Shaft diameter range min. fit for TL bush [mm]"
  std::optional<std::string> maxShaftDiameter;  // "Shaft diameter range max. fit for TL bush [mm]"

  // Reads one row object; a missing cell never fails by itself.
  static TaperLocksFit fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static TaperLocksFit fromCells(const CatalogueRow& row);

  bool operator==(const TaperLocksFit&) const = default;
};

}  // namespace quorvane
