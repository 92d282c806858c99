/*
 * Reads the datum and effective diameter differentials of a section from either row form. Both
 * values are asked for in every row and stored apart, with no derivation of one from the other.
 * The single template keeps the JSON and token routes on the same column names.
 */
#include "quorvane_belt_data/models/common_belt_models/datum_diameter_differential.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
DatumDiameterDifferential readDatumDiameterDifferential(const Cells& json) {
  DatumDiameterDifferential row;
  row.section = CatalogueCells::text(json, "Section");
  row.datumDiameterDifferential = CatalogueCells::text(json, "Datum diameter differential [mm]");
  row.effectiveDiameterDifferential =
      CatalogueCells::text(json, "Effective diameter differential [mm]");
  return row;
}

}  // namespace

DatumDiameterDifferential DatumDiameterDifferential::fromJson(const nlohmann::json& json) {
  return readDatumDiameterDifferential(json);
}

DatumDiameterDifferential DatumDiameterDifferential::fromCells(const CatalogueRow& row) {
  return readDatumDiameterDifferential(row);
}

}  // namespace quorvane
