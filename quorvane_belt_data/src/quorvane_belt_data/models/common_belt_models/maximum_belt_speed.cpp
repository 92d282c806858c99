/*
 * Reads a section and its maximum belt speed from either row form through one template.
 */
#include "quorvane_belt_data/models/common_belt_models/maximum_belt_speed.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
MaximumBeltSpeed readMaximumBeltSpeed(const Cells& json) {
  MaximumBeltSpeed row;
  // The section comes from the key that also names the speed and its unit, while the speed comes
  // from the generically named extra column.
  row.section = CatalogueCells::text(json, "Section Maximum belt speed [m/s]");
  row.maximumBeltSpeed = CatalogueCells::text(json, "Extra Column Name 1");
  return row;
}

}  // namespace

MaximumBeltSpeed MaximumBeltSpeed::fromJson(const nlohmann::json& json) {
  return readMaximumBeltSpeed(json);
}

MaximumBeltSpeed MaximumBeltSpeed::fromCells(const CatalogueRow& row) {
  return readMaximumBeltSpeed(row);
}

}  // namespace quorvane
