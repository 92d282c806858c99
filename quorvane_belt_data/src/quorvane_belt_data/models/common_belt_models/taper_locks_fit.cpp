#include "quorvane_belt_data/models/common_belt_models/taper_locks_fit.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
TaperLocksFit readTaperLocksFit(const Cells& json) {
  TaperLocksFit row;
  row.nominalTaperLockBushFit = CatalogueCells::text(json, "Nominal taper-lock bush fit");
  row.minShaftDiameter =
      CatalogueCells::text(json, "Shaft diameter range min. fit for TL bush [mm]");
  row.maxShaftDiameter =
      CatalogueCells::text(json, "Shaft diameter range max. fit for TL bush [mm]");
  return row;
}

}  // namespace

TaperLocksFit TaperLocksFit::fromJson(const nlohmann::json& json) {
  return readTaperLocksFit(json);
}

TaperLocksFit TaperLocksFit::fromCells(const CatalogueRow& row) {
  return readTaperLocksFit(row);
}

}  // namespace quorvane
