/*
 * Reads a section and its overall belt speed from either row form through one template.
 */
#include "quorvane_belt_data/models/common_belt_models/overall_belt_speed.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
OverallBeltSpeed readOverallBeltSpeed(const Cells& json) {
  OverallBeltSpeed row;
  // As the key shows, the heading joins the section and the speed; this cell fills the section,
  // and the extra column fills the speed.
  row.section = CatalogueCells::text(json, "Section Overall belt speed [m/s]");
  row.overallBeltSpeed = CatalogueCells::text(json, "Extra Column Name 1");
  return row;
}

}  // namespace

OverallBeltSpeed OverallBeltSpeed::fromJson(const nlohmann::json& json) {
  return readOverallBeltSpeed(json);
}

OverallBeltSpeed OverallBeltSpeed::fromCells(const CatalogueRow& row) {
  return readOverallBeltSpeed(row);
}

}  // namespace quorvane
