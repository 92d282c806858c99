#include "models/common_belt_models/overall_belt_speed.h"

#include <nlohmann/json.hpp>

#include "models/catalogue_cells.h"

namespace quorvane {

OverallBeltSpeed OverallBeltSpeed::fromJson(const nlohmann::json& json) {
  OverallBeltSpeed row;
  row.section = CatalogueCells::text(json, "Section Overall belt speed [m/s]");
  row.overallBeltSpeed = CatalogueCells::text(json, "Extra Column Name 1");
  return row;
}

}  // namespace quorvane
