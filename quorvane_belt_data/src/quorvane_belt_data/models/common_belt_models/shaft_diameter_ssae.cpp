#include "quorvane_belt_data/models/common_belt_models/shaft_diameter_ssae.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
ShaftDiameterSSAE readShaftDiameterSSAE(const Cells& json) {
  ShaftDiameterSSAE row;
  row.extraColumnName1 = CatalogueCells::text(json, "Extra Column Name 1");
  row.extraColumnName2 = CatalogueCells::text(json, "Extra Column Name 2");
  return row;
}

}  // namespace

ShaftDiameterSSAE ShaftDiameterSSAE::fromJson(const nlohmann::json& json) {
  return readShaftDiameterSSAE(json);
}

ShaftDiameterSSAE ShaftDiameterSSAE::fromCells(const CatalogueRow& row) {
  return readShaftDiameterSSAE(row);
}

}  // namespace quorvane
