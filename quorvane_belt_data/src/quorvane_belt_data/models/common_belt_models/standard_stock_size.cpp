#include "quorvane_belt_data/models/common_belt_models/standard_stock_size.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
StandardStockSize readStandardStockSize(const Cells& json) {
  StandardStockSize row;
  row.section = CatalogueCells::text(json, "Section");
  row.pitchLength = CatalogueCells::textOfAnyValue(json, "Standard belt pitch length [mm]");
  row.beltWidthA = CatalogueCells::textListCell(json, "Belt Width[mm]");
  row.beltWidthB = CatalogueCells::textListCell(json, "Belt width [mm]");
  row.beltCost = CatalogueCells::textListCell(json, "Belt Cost[$]");
  row.extraColumnName1 = getSapList(CatalogueCells::cell(json, "Extra Column Name 1"));
  row.extraColumnName2 = CatalogueCells::textListCell(json, "Extra Column Name 2");
  row.datumLength = CatalogueCells::textOfAnyValue(json, "Standard belt datum length [mm]");
  row.effectiveLength = CatalogueCells::textOfAnyValue(json, "Standard belt effective length [mm]");
  row.bName = CatalogueCells::textListCell(json, "BName");
  row.cost = CatalogueCells::text(json, "Cost [$] ");
  CatalogueCells::readProductCells(json, row);
  return row;
}

}  // namespace

StandardStockSize StandardStockSize::fromJson(const nlohmann::json& json) {
  return readStandardStockSize(json);
}

StandardStockSize StandardStockSize::fromCells(const CatalogueRow& row) {
  return readStandardStockSize(row);
}

}  // namespace quorvane
