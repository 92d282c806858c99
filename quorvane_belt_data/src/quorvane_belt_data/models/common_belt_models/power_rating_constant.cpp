/*
 * Fills the typed row of power rating constants from a JSON object or a token row. One template
 * serves both routes, so the choice between a plain text cell and a list cell is made once per
 * column and holds for both. No constant is combined or evaluated here; the row only carries the
 * cells onward.
 */
#include "quorvane_belt_data/models/common_belt_models/power_rating_constant.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
PowerRatingConstant readPowerRatingConstant(const Cells& json) {
  PowerRatingConstant row;
  row.section = CatalogueCells::text(json, "Section");
  row.w = CatalogueCells::text(json, "W");
  row.n = CatalogueCells::text(json, "N");
  // The lettered columns from here to L go through the list helper, except Mt, which stands among
  // them but is read as plain text. Changing the helper for a column changes it for both row
  // forms.
  row.a = CatalogueCells::textListCell(json, "A");
  row.b = CatalogueCells::textListCell(json, "B");
  row.c = CatalogueCells::textListCell(json, "C");
  row.d = CatalogueCells::textListCell(json, "D");
  row.mt = CatalogueCells::text(json, "Mt");
  row.e = CatalogueCells::textListCell(json, "E");
  row.f = CatalogueCells::textListCell(json, "F");
  row.g = CatalogueCells::textListCell(json, "G");
  row.h = CatalogueCells::textListCell(json, "H");
  // The key after H is X, not I, so the letters cannot be generated as an unbroken run.
  row.x = CatalogueCells::textListCell(json, "X");
  row.j = CatalogueCells::textListCell(json, "J");
  row.k = CatalogueCells::textListCell(json, "K");
  row.l = CatalogueCells::textListCell(json, "L");
  row.tw1 = CatalogueCells::text(json, "TW1");
  row.lkf = CatalogueCells::text(json, "Lkf");
  row.bw = CatalogueCells::text(json, "BW");
  row.k1 = CatalogueCells::text(json, "K1");
  row.k2 = CatalogueCells::text(json, "K2");
  row.k3 = CatalogueCells::text(json, "K3");
  row.k4 = CatalogueCells::text(json, "K4");
  row.k5 = CatalogueCells::text(json, "K5");
  row.k6 = CatalogueCells::text(json, "K6");
  row.exponent = CatalogueCells::text(json, "Exponent");
  row.numberOfTeeth = CatalogueCells::text(json, "Number of teeth");
  return row;
}

}  // namespace

PowerRatingConstant PowerRatingConstant::fromJson(const nlohmann::json& json) {
  return readPowerRatingConstant(json);
}

PowerRatingConstant PowerRatingConstant::fromCells(const CatalogueRow& row) {
  return readPowerRatingConstant(row);
}

}  // namespace quorvane
