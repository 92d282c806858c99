#include "quorvane_belt_data/models/common_belt_models/teeth_correction.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
TeethCorrection readTeethCorrection(const Cells& json) {
  TeethCorrection row;
  row.teethInMesh = CatalogueCells::text(json, "Teeth in mesh");
  row.teethCorrectionFactor = CatalogueCells::text(json, "Teeth correction factor");
  return row;
}

}  // namespace

TeethCorrection TeethCorrection::fromJson(const nlohmann::json& json) {
  return readTeethCorrection(json);
}

TeethCorrection TeethCorrection::fromCells(const CatalogueRow& row) {
  return readTeethCorrection(row);
}

}  // namespace quorvane
