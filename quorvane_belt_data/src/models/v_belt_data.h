#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "models/base_belt_data.h"

namespace quorvane {

// Catalogue of the V-belt or the ribbed belt line. It has datum-diameter differentials and
// base belt lengths, but no teeth or length corrections.
class VBeltData : public BaseBeltData {
 public:
  // Builds the catalogue from the parsed top-level object.
  static VBeltData fromJson(const nlohmann::json& json);
};

// Parses the decrypted text of the V-belt or the ribbed belt catalogue file.
VBeltData vBeltDataFromJson(std::string_view text);

}  // namespace quorvane
