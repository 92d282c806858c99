#include "models/common_belt_models/outside_diameter_differential.h"

#include <nlohmann/json.hpp>

#include "models/catalogue_cells.h"

namespace quorvane {

OutsideDiameterDifferential OutsideDiameterDifferential::fromJson(const nlohmann::json& json) {
  OutsideDiameterDifferential row;
  row.section = CatalogueCells::text(json, "Section");
  row.outsideDiameterDifferential =
      CatalogueCells::text(json, "Outside diameter differential [mm]");
  return row;
}

}  // namespace quorvane
