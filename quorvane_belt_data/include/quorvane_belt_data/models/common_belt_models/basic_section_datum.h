#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace quorvane {

class CatalogueRow;

// A row of the catalogue table "BASICSECTIONDATA". Belt geometry and material constants of one
// section.
struct BasicSectionDatum {
  std::optional<std::string> section;            // "Section"
  std::optional<std::string> pitch;              // "Pitch [mm]"
  std::optional<std::string> sectionWidth;       // "Section width [mm]"
  std::optional<std::string> sectionHeight;      // "Section height [mm]"
  std::optional<std::string> sectionAngle;       // "Section angle [deg]"
  std::optional<std::string> massPerBeltLength;  // "Mass per unit belt length [kg/m]"
  std::optional<std::string> massPerRibLength;   // "Mass per unit rib length [kg/rib m]"
  std::optional<std::string>
      massPerWidthAndLength;  // "Mass per unit belt width and length [kg/mm m]"
  std::optional<std::string> coefficientOfFriction;         // "Coefficient of friction"
  std::optional<std::string> grooveAngle;                   // "Groove angle [deg]"
  std::optional<std::string> beltModulusFactor;             // "Belt modulus factor"
  std::optional<std::string> beltModulusFactorN;            // "Belt modulus factor [N]"
  std::optional<std::string> beltModulusFactorPerRib;       // "Belt modulus factor [N/rib]"
  std::optional<std::string> virtualCoefficientOfFriction;  // "Virtual coefficient of friction"
  std::optional<std::string> beltModulusFactorPerMm;        // "Belt modulus factor [N/mm]"
  std::optional<std::string> extraColumnName1;              // "Extra Column Name 1"

  // Reads one row object; a missing cell never fails by itself.
  static BasicSectionDatum fromJson(const nlohmann::json& json);
  // The same from a row of the catalogue token reader.
  static BasicSectionDatum fromCells(const CatalogueRow& row);

  bool operator==(const BasicSectionDatum&) const = default;
};

}  // namespace quorvane
