/*
 * Builds a typed base belt length row from either form of catalogue row the stream reader hands
 * out. Both entry points call one template, so a column added or renamed there changes both routes
 * at once.
 */
#include "quorvane_belt_data/models/common_belt_models/base_belt_length.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
BaseBeltLength readBaseBeltLength(const Cells& json) {
  BaseBeltLength row;
  row.section = CatalogueCells::text(json, "Section");
  row.baseBeltLength = CatalogueCells::text(json, "Base belt length [mm]");
  return row;
}

}  // namespace

BaseBeltLength BaseBeltLength::fromJson(const nlohmann::json& json) {
  return readBaseBeltLength(json);
}

BaseBeltLength BaseBeltLength::fromCells(const CatalogueRow& row) {
  return readBaseBeltLength(row);
}

}  // namespace quorvane
