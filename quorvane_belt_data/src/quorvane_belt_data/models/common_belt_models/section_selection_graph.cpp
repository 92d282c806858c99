/*
 * Reads one point of a section selection graph from either row form, through a template shared by
 * both routes.
 */
#include "quorvane_belt_data/models/common_belt_models/section_selection_graph.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
SectionSelectionGraph readSectionSelectionGraph(const Cells& json) {
  SectionSelectionGraph row;
  row.section = CatalogueCells::text(json, "Section");
  // Both axis values are taken from columns already headed as logarithms, and no logarithm is
  // applied here; a caller must not take them for plain kW or rpm.
  row.logDesignPower = CatalogueCells::text(json, "Log design power [kW]");
  row.logFasterShaftSpeed = CatalogueCells::text(json, "Log speed of faster shaft [rpm]");
  return row;
}

}  // namespace

SectionSelectionGraph SectionSelectionGraph::fromJson(const nlohmann::json& json) {
  return readSectionSelectionGraph(json);
}

SectionSelectionGraph SectionSelectionGraph::fromCells(const CatalogueRow& row) {
  return readSectionSelectionGraph(row);
}

}  // namespace quorvane
