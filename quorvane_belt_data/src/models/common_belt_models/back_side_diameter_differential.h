#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

// A row of the catalogue table "BACKSIDEDIAMETERDIFFERENTIALS". Diameter differential of one
// section for a pulley running on the belt back.
struct BackSideDiameterDifferential {
  std::optional<std::string> section;                       // "Section"
  std::optional<std::string> backsideDiameterDifferential;  // "Backside diameter differential [mm]"

  // Reads one row object; a missing cell never fails by itself.
  static BackSideDiameterDifferential fromJson(const nlohmann::json& json);

  bool operator==(const BackSideDiameterDifferential&) const = default;
};

}  // namespace quorvane
