/*
 * Builds the shaft catalogue from file text: parseFile yields the JSON object, checkFile runs on
 * it before a table is read, and three named tables then fill the result.
 */
#include "models/shaft_data.h"

#include "models/catalogue_cells.h"

namespace quorvane {

ShaftData ShaftData::fromJson(const nlohmann::json& json) {
  using CatalogueCells::table;
  CatalogueCells::checkFile(json);
  ShaftData data;
  data.taperLocksFit = table<TaperLocksFit>(json, "TAPERLOCKSFIT");
  data.shaftDiametersSAE = table<ShaftDiameterSSAE>(json, "SHAFTDIAMETERSSAE");
  data.shaftDiametersMetric = table<ShaftDiametersMetric>(json, "SHAFTDIAMETERSMETRIC");
  return data;
}

ShaftData shaftDataFromJson(std::string_view text) {
  return ShaftData::fromJson(CatalogueCells::parseFile(text));
}

}  // namespace quorvane
