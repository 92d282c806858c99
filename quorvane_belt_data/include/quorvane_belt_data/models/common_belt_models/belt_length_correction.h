#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "BELTLENGTHCORRECTION". Length correction factor of one section up
// to a pitch length.
struct BeltLengthCorrection {
  std::optional<std::string> section;                 // "Section"
  std::optional<std::string> upToPitchLength;         // "Up to pitch length [mm]"
  std::optional<std::string> lengthCorrectionFactor;  // "Length correction factor"

  // Reads one row object; a missing cell never fails by itself.
  static BeltLengthCorrection fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static BeltLengthCorrection fromCells(const CatalogueRow& row);

  bool operator==(const BeltLengthCorrection&) const = default;
};

}  // namespace quorvane
