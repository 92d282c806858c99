#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "models/base_belt_data.h"

namespace quorvane {

// Catalogue of a synchronous belt line. It has no datum-diameter differentials and no base
// belt lengths; it has teeth and length corrections.
class SyncBeltData : public BaseBeltData {
 public:
  // Builds the catalogue from the parsed top-level object.
  static SyncBeltData fromJson(const nlohmann::json& json);
};

// Parses the decrypted text of a synchronous line's catalogue file.
SyncBeltData syncBeltDataFromJson(std::string_view text);

}  // namespace quorvane
