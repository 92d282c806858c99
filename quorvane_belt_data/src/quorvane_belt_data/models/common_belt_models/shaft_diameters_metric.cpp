#include "quorvane_belt_data/models/common_belt_models/shaft_diameters_metric.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
ShaftDiametersMetric readShaftDiametersMetric(const Cells& json) {
  ShaftDiametersMetric row;
  row.extraColumnName1 = CatalogueCells::text(json, "Extra Column Name 1");
  return row;
}

}  // namespace

ShaftDiametersMetric ShaftDiametersMetric::fromJson(const nlohmann::json& json) {
  return readShaftDiametersMetric(json);
}

ShaftDiametersMetric ShaftDiametersMetric::fromCells(const CatalogueRow& row) {
  return readShaftDiametersMetric(row);
}

}  // namespace quorvane
