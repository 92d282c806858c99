#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

#include "quorvane_belt_data/models/base_belt_data.h"

namespace quorvane {

class CatalogueTextSource;

// Catalogue of a synchronous belt line. It has no datum-diameter differentials and no base
// belt lengths; it has teeth and length corrections.
class SyncBeltData : public BaseBeltData {
 public:
  // Builds the catalogue from the parsed top-level object.
  static SyncBeltData fromJson(const nlohmann::json& json);
};

// Parses the decrypted text of a synchronous line's catalogue file.
SyncBeltData syncBeltDataFromJson(std::string_view text);
// The same from a text handed over in pieces; nothing when the token reader does not take it
// as it is (see CatalogueStreamReader::readPieces), and the whole text must be read instead.
std::optional<SyncBeltData> syncBeltDataFromPieces(CatalogueTextSource& text);

}  // namespace quorvane
