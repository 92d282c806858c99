#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "quorvane_belt_data/models/common_belt_models/shaft_diameter_ssae.h"
#include "quorvane_belt_data/models/common_belt_models/shaft_diameters_metric.h"
#include "quorvane_belt_data/models/common_belt_models/taper_locks_fit.h"

namespace quorvane {

class CatalogueTextSource;

// The shaft and bush catalogue: taper-lock bush fits and the offered shaft sizes.
class ShaftData {
 public:
  std::vector<TaperLocksFit> taperLocksFit;
  std::vector<ShaftDiameterSSAE> shaftDiametersSAE;
  std::vector<ShaftDiametersMetric> shaftDiametersMetric;

  // Builds the catalogue from the parsed top-level object.
  static ShaftData fromJson(const nlohmann::json& json);

  bool operator==(const ShaftData&) const = default;
};

// Parses the decrypted text of the shaft catalogue file.
ShaftData shaftDataFromJson(std::string_view text);
// The same from a text handed over in pieces; nothing when the token reader does not take it
// as it is (see CatalogueStreamReader::readPieces), and the whole text must be read instead.
std::optional<ShaftData> shaftDataFromPieces(CatalogueTextSource& text);

}  // namespace quorvane
