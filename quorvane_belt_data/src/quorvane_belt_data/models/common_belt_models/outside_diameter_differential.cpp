/*
 * Maps a catalogue row to a section and its outside diameter differential. The template accepts
 * both the JSON object and the token row, which keeps a table the same whichever of the two
 * readers took the file.
 */
#include "quorvane_belt_data/models/common_belt_models/outside_diameter_differential.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
OutsideDiameterDifferential readOutsideDiameterDifferential(const Cells& json) {
  OutsideDiameterDifferential row;
  row.section = CatalogueCells::text(json, "Section");
  // The millimetre unit is part of the key, not of the field name.
  row.outsideDiameterDifferential =
      CatalogueCells::text(json, "Outside diameter differential [mm]");
  return row;
}

}  // namespace

OutsideDiameterDifferential OutsideDiameterDifferential::fromJson(const nlohmann::json& json) {
  return readOutsideDiameterDifferential(json);
}

OutsideDiameterDifferential OutsideDiameterDifferential::fromCells(const CatalogueRow& row) {
  return readOutsideDiameterDifferential(row);
}

}  // namespace quorvane
