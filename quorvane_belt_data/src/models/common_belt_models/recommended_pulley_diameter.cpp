#include "models/common_belt_models/recommended_pulley_diameter.h"

#include <nlohmann/json.hpp>

#include "models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
RecommendedPulleyDiameter readRow(const Cells& json) {
  RecommendedPulleyDiameter row;
  row.section = CatalogueCells::text(json, "Section");
  row.pitchDiameter = CatalogueCells::text(json, "Pitch diameter [mm]");
  row.numberOfTeeth = CatalogueCells::firstTextElseTextOfAnyValue(json, "Number of teeth");
  row.beltWidth = CatalogueCells::textListAnySingleValue(json, "Belt width [mm]");
  row.datumDiameter = CatalogueCells::text(json, "Datum diameter [mm]");
  row.effectiveDiameter = CatalogueCells::textList(json, "Effective diameter [mm]");
  row.flangeDiameter = CatalogueCells::firstTextElseText(json, "Flange diameter [mm]");
  row.numberOfGrooves = CatalogueCells::textList(json, "Number of grooves");
  row.nominalTaperLockBushFit =
      CatalogueCells::textListAnySingleValue(json, "Nominal taper-lock bush fit");
  row.comment = CatalogueCells::textList(json, "Comment");
  row.costs = CatalogueCells::textList(json, "Costs [$]");
  row.dWidth = CatalogueCells::textListAnySingleValue(json, "Dwidth [mm]");
  row.minHoleSAE = CatalogueCells::textListAnySingleValue(json, "MinHoleSAE [mm]");
  row.maxHoleSAE = CatalogueCells::textListAnySingleValue(json, "MaxHoleSAE[mm]");
  row.minHoleMetric = CatalogueCells::textListAnySingleValue(json, "MinHoleMetric [mm]");
  row.maxHoleMetric = CatalogueCells::textListAnySingleValue(json, "MaxHoleMetric[mm]");
  row.flangeDia = CatalogueCells::textListAnySingleValue(json, "Flange Dia [mm]");
  row.pName = CatalogueCells::textList(json, "PName");
  row.weightA = CatalogueCells::textListAnySingleValue(json, "Weight[Kg]");
  row.weightB = CatalogueCells::textListAnySingleValue(json, "Weight [Kg]");
  row.pdfDrawings = CatalogueCells::textListAnySingleValue(json, "PDF-Drawings");
  row.gFactor = CatalogueCells::textListAnySingleValue(json, "G-Factor");
  row.productLine = CatalogueCells::textList(json, "Product Line");
  row.description = CatalogueCells::textList(json, "Description");
  row.sap = getSapList(CatalogueCells::cell(json, "SAP"));
  row.industryStandard = CatalogueCells::textList(json, "Industry Standard");
  row.listPrice = getPriceList(CatalogueCells::cell(json, "List Price (USD)"));
  return row;
}

}  // namespace

RecommendedPulleyDiameter RecommendedPulleyDiameter::fromJson(const nlohmann::json& json) {
  return readRow(json);
}

RecommendedPulleyDiameter RecommendedPulleyDiameter::fromCells(const CatalogueRow& row) {
  return readRow(row);
}

}  // namespace quorvane
