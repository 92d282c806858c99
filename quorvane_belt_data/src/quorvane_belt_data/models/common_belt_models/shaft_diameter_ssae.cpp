#include "quorvane_belt_data/models/common_belt_models/shaft_diameter_ssae.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
ShaftDiameterSSAE readRow(const Cells& json) {
  ShaftDiameterSSAE row;
  row.extraColumnName1 = CatalogueCells::text(json, "Extra Column Name 1");
  row.extraColumnName2 = CatalogueCells::text(json, "Extra Column Name 2");
  return row;
}

}  // namespace

ShaftDiameterSSAE ShaftDiameterSSAE::fromJson(const nlohmann::json& json) {
  return readRow(json);
}

ShaftDiameterSSAE ShaftDiameterSSAE::fromCells(const CatalogueRow& row) {
  return readRow(row);
}

}  // namespace quorvane
