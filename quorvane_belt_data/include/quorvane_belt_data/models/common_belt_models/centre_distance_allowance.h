#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "CENTREDISTANCEALLOWANCES". Installation and take-up allowances of
// one section up to a belt length.
struct CentreDistanceAllowance {
  std::optional<std::string> section;          // "Section"
  std::optional<std::string> upToPitchLength;  // "Up to pitch length [mm]"
  std::optional<std::string> upToDatumLength;  // "Up to datum length [mm]"
  std::optional<std::string> minSlackOff;      // "Minimum slack-off allowance [mm]"
  std::optional<std::string>
      minSlackOffNoneFlanged;  // "Minimum slack-off allowance (all not flanged) [mm]"
  std::optional<std::string>
      minSlackOffOneNotFlanged;  // "Minimum slack-off allowance (at least one not flanged) [mm]"
  std::optional<std::string>
      minSlackOffAllFlanged;             // "Minimum slack-off allowance (all flanged) [mm]"
  std::optional<std::string> minTakeUp;  // "Minimum take-up allowance [mm]"

  // Reads one row object; a missing cell never fails by itself.
  static CentreDistanceAllowance fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static CentreDistanceAllowance fromCells(const CatalogueRow& row);
  // The row of no cells, for lookups that hand out rows by reference.
  static const CentreDistanceAllowance& empty();

  bool operator==(const CentreDistanceAllowance&) const = default;
};

}  // namespace quorvane
