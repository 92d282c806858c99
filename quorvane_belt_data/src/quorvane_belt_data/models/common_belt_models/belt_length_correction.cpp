/*
 * Reads one step of a length correction table from either row form through a shared template. Rows
 * are taken one at a time, so no ordering of the length limits is checked here; code that searches
 * the steps cannot rely on this reader for it.
 */
#include "quorvane_belt_data/models/common_belt_models/belt_length_correction.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
BeltLengthCorrection readBeltLengthCorrection(const Cells& json) {
  BeltLengthCorrection row;
  row.section = CatalogueCells::text(json, "Section");
  row.upToPitchLength = CatalogueCells::text(json, "Up to pitch length [mm]");
  row.lengthCorrectionFactor = CatalogueCells::text(json, "Length correction factor");
  return row;
}

}  // namespace

BeltLengthCorrection BeltLengthCorrection::fromJson(const nlohmann::json& json) {
  return readBeltLengthCorrection(json);
}

BeltLengthCorrection BeltLengthCorrection::fromCells(const CatalogueRow& row) {
  return readBeltLengthCorrection(row);
}

}  // namespace quorvane
