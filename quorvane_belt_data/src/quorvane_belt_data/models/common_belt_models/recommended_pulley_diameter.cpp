/*
 * Builds the typed row of a pulley from a JSON object or a token row, through one template for
 * both routes. Columns differ in which cell helper reads them, so the choice of helper is part of
 * each column's definition, not a matter of style. After the named columns, the same row is passed
 * to a shared helper for product cells, and only then returned.
 */
#include "quorvane_belt_data/models/common_belt_models/recommended_pulley_diameter.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
RecommendedPulleyDiameter readRecommendedPulleyDiameter(const Cells& json) {
  RecommendedPulleyDiameter row;
  row.section = CatalogueCells::text(json, "Section");
  row.pitchDiameter = CatalogueCells::text(json, "Pitch diameter [mm]");
  // Tooth count and flange diameter use helpers that differ from each other and from the list
  // columns, so they should not be swapped for one another when editing.
  row.numberOfTeeth = CatalogueCells::firstTextElseTextOfAnyValue(json, "Number of teeth");
  row.beltWidth = CatalogueCells::textListAnySingleValueCell(json, "Belt width [mm]");
  row.datumDiameter = CatalogueCells::text(json, "Datum diameter [mm]");
  row.effectiveDiameter = CatalogueCells::textListCell(json, "Effective diameter [mm]");
  row.flangeDiameter = CatalogueCells::firstTextElseText(json, "Flange diameter [mm]");
  row.numberOfGrooves = CatalogueCells::textListCell(json, "Number of grooves");
  row.nominalTaperLockBushFit =
      CatalogueCells::textListAnySingleValueCell(json, "Nominal taper-lock bush fit");
  row.comment = CatalogueCells::textListCell(json, "Comment");
  row.costs = CatalogueCells::textListCell(json, "Costs [$]");
  row.dWidth = CatalogueCells::textListAnySingleValueCell(json, "Dwidth [mm]");
  row.minHoleSAE = CatalogueCells::textListAnySingleValueCell(json, "MinHoleSAE [mm]");
  // The spacing in the keys is uneven: the minimum hole keys have a space before the bracket and
  // the maximum hole keys have none. Tidying them would ask for a different column.
  row.maxHoleSAE = CatalogueCells::textListAnySingleValueCell(json, "MaxHoleSAE[mm]");
  row.minHoleMetric = CatalogueCells::textListAnySingleValueCell(json, "MinHoleMetric [mm]");
  row.maxHoleMetric = CatalogueCells::textListAnySingleValueCell(json, "MaxHoleMetric[mm]");
  row.flangeDia = CatalogueCells::textListAnySingleValueCell(json, "Flange Dia [mm]");
  row.pName = CatalogueCells::textListCell(json, "PName");
  // These two keys differ only by the space before the bracket. Each has its own field, so neither
  // overwrites the other.
  row.weightA = CatalogueCells::textListAnySingleValueCell(json, "Weight[Kg]");
  row.weightB = CatalogueCells::textListAnySingleValueCell(json, "Weight [Kg]");
  row.pdfDrawings = CatalogueCells::textListAnySingleValueCell(json, "PDF-Drawings");
  row.gFactor = CatalogueCells::textListAnySingleValueCell(json, "G-Factor");
  // Unlike the calls above, which each return the value of one field, this one is given the row
  // itself.
  CatalogueCells::readProductCells(json, row);
  return row;
}

}  // namespace

RecommendedPulleyDiameter RecommendedPulleyDiameter::fromJson(const nlohmann::json& json) {
  return readRecommendedPulleyDiameter(json);
}

RecommendedPulleyDiameter RecommendedPulleyDiameter::fromCells(const CatalogueRow& row) {
  return readRecommendedPulleyDiameter(row);
}

}  // namespace quorvane
