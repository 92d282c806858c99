/*
 * Builds the typed row of basic data for a belt section from a JSON object or a token row. Both
 * entry points instantiate the same template, which asks for the columns one by one and returns
 * the filled row by value. If a cell is refused by a throw, no row is returned at all.
 */
#include "quorvane_belt_data/models/common_belt_models/basic_section_datum.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
BasicSectionDatum readBasicSectionDatum(const Cells& json) {
  BasicSectionDatum row;
  row.section = CatalogueCells::text(json, "Section");
  row.pitch = CatalogueCells::text(json, "Pitch [mm]");
  row.sectionWidth = CatalogueCells::text(json, "Section width [mm]");
  row.sectionHeight = CatalogueCells::text(json, "Section height [mm]");
  row.sectionAngle = CatalogueCells::text(json, "Section angle [deg]");
  // Three mass columns differ in their basis: per metre of belt, per metre of one rib, and per
  // millimetre of width and metre of length. Nothing is converted between them here.
  row.massPerBeltLength = CatalogueCells::text(json, "Mass per unit belt length [kg/m]");
  row.massPerRibLength = CatalogueCells::text(json, "Mass per unit rib length [kg/rib m]");
  row.massPerWidthAndLength =
      CatalogueCells::text(json, "Mass per unit belt width and length [kg/mm m]");
  row.coefficientOfFriction = CatalogueCells::text(json, "Coefficient of friction");
  row.grooveAngle = CatalogueCells::text(json, "Groove angle [deg]");
  // The modulus factor has four keys, one without a unit and the others in N, N/rib and N/mm; each
  // keeps its own field, so a reader of the row must pick the matching basis.
  row.beltModulusFactor = CatalogueCells::text(json, "Belt modulus factor");
  row.beltModulusFactorN = CatalogueCells::text(json, "Belt modulus factor [N]");
  row.beltModulusFactorPerRib = CatalogueCells::text(json, "Belt modulus factor [N/rib]");
  row.virtualCoefficientOfFriction = CatalogueCells::text(json, "Virtual coefficient of friction");
  row.beltModulusFactorPerMm = CatalogueCells::text(json, "Belt modulus factor [N/mm]");
  row.extraColumnName1 = CatalogueCells::text(json, "Extra Column Name 1");
  return row;
}

}  // namespace

BasicSectionDatum BasicSectionDatum::fromJson(const nlohmann::json& json) {
  return readBasicSectionDatum(json);
}

BasicSectionDatum BasicSectionDatum::fromCells(const CatalogueRow& row) {
  return readBasicSectionDatum(row);
}

}  // namespace quorvane
