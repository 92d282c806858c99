#include "models/common_belt_models/shaft_diameters_metric.h"

#include <nlohmann/json.hpp>

#include "models/catalogue_cells.h"

namespace quorvane {

ShaftDiametersMetric ShaftDiametersMetric::fromJson(const nlohmann::json& json) {
  ShaftDiametersMetric row;
  row.extraColumnName1 = CatalogueCells::text(json, "Extra Column Name 1");
  return row;
}

}  // namespace quorvane
