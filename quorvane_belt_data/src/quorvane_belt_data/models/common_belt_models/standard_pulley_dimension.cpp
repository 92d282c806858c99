#include "quorvane_belt_data/models/common_belt_models/standard_pulley_dimension.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
StandardPulleyDimension readStandardPulleyDimension(const Cells& json) {
  StandardPulleyDimension row;
  row.section = CatalogueCells::text(json, "Section");
  row.beltWidth = CatalogueCells::textListCell(json, "Belt width [mm]");
  row.sprocketFaceWidth = CatalogueCells::textListCell(json, "Sprocket face width [mm]");
  row.numberOfGrooves = CatalogueCells::textListCell(json, "Number of grooves");
  row.centreToCentreOfGrooves = CatalogueCells::text(json, "Centre to centre of grooves [mm]");
  row.edgeOfPulleyToFirstGrooveCentre =
      CatalogueCells::text(json, "Edge of pulley to first groove centre [mm]");
  return row;
}

}  // namespace

StandardPulleyDimension StandardPulleyDimension::fromJson(const nlohmann::json& json) {
  return readStandardPulleyDimension(json);
}

StandardPulleyDimension StandardPulleyDimension::fromCells(const CatalogueRow& row) {
  return readStandardPulleyDimension(row);
}

}  // namespace quorvane
