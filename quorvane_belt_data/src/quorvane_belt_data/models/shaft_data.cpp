#include "quorvane_belt_data/models/shaft_data.h"

#include "quorvane_belt_data/models/catalogue_cells.h"
#include "quorvane_belt_data/models/catalogue_stream_reader.h"

namespace quorvane {

namespace {

// The tables in reading order: the order in which their errors are told.
template <class Visit>
void visitShaftTables(ShaftData& data, Visit&& visit) {
  visit("TAPERLOCKSFIT", data.taperLocksFit);
  visit("SHAFTDIAMETERSSAE", data.shaftDiametersSAE);
  visit("SHAFTDIAMETERSMETRIC", data.shaftDiametersMetric);
}

}  // namespace

ShaftData ShaftData::fromJson(const nlohmann::json& json) {
  CatalogueCells::checkFile(json);
  ShaftData data;
  visitShaftTables(
      data, [&json](const char* name, auto& rows) { CatalogueCells::readTable(json, name, rows); });
  return data;
}

ShaftData shaftDataFromJson(std::string_view text) {
  ShaftData data;
  CatalogueStreamReader reader;
  visitShaftTables(data, [&reader](const char* name, auto& rows) { reader.table(name, rows); });
  reader.read(text);
  return data;
}

std::optional<ShaftData> shaftDataFromPieces(CatalogueTextSource& text) {
  std::optional<ShaftData> data(ShaftData{});
  CatalogueStreamReader reader;
  visitShaftTables(*data, [&reader](const char* name, auto& rows) { reader.table(name, rows); });
  if (!reader.readPieces(text)) data.reset();
  return data;
}

}  // namespace quorvane
