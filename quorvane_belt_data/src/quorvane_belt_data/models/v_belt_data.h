#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

#include "quorvane_belt_data/models/base_belt_data.h"

namespace quorvane {

class CatalogueTextSource;

// Catalogue of the V-belt or the ribbed belt line. It has datum-diameter differentials and
// base belt lengths, but no teeth or length corrections.
class VBeltData : public BaseBeltData {
 public:
  // Builds the catalogue from the parsed top-level object.
  static VBeltData fromJson(const nlohmann::json& json);
};

// Parses the decrypted text of the V-belt or the ribbed belt catalogue file.
VBeltData vBeltDataFromJson(std::string_view text);
// The same from a text handed over in pieces; nothing when the token reader does not take it
// as it is (see CatalogueStreamReader::readPieces), and the whole text must be read instead.
std::optional<VBeltData> vBeltDataFromPieces(CatalogueTextSource& text);

}  // namespace quorvane
