/*
 * Turns one JSON row of the teeth-correction table into a record, keeping both cells as the
 * optional text that CatalogueCells::text returns.
 */
#include "models/common_belt_models/teeth_correction.h"

#include <nlohmann/json.hpp>

#include "models/catalogue_cells.h"

namespace quorvane {

TeethCorrection TeethCorrection::fromJson(const nlohmann::json& json) {
  TeethCorrection row;
  row.teethInMesh = CatalogueCells::text(json, "Teeth in mesh");
  row.teethCorrectionFactor = CatalogueCells::text(json, "Teeth correction factor");
  return row;
}

}  // namespace quorvane
