/*
 * Turns one catalogue row into a typed back side diameter row, keeping both cells as the text
 * helper gives them. The JSON route and the token route share one template, so the two cannot
 * drift apart in the columns they read.
 */
#include "quorvane_belt_data/models/common_belt_models/back_side_diameter_differential.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
BackSideDiameterDifferential readBackSideDiameterDifferential(const Cells& json) {
  BackSideDiameterDifferential row;
  row.section = CatalogueCells::text(json, "Section");
  // The unit stands only in the key; the field name does not carry it.
  row.backsideDiameterDifferential =
      CatalogueCells::text(json, "Backside diameter differential [mm]");
  return row;
}

}  // namespace

BackSideDiameterDifferential BackSideDiameterDifferential::fromJson(const nlohmann::json& json) {
  return readBackSideDiameterDifferential(json);
}

BackSideDiameterDifferential BackSideDiameterDifferential::fromCells(const CatalogueRow& row) {
  return readBackSideDiameterDifferential(row);
}

}  // namespace quorvane
