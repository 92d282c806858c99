/*
 * Fills the typed row of multi-pulley data from a JSON object or a token row, both through one
 * template. The cells are read in the order written, and a throw from one of them ends the reading
 * before a row exists, so a table never gains a partly filled row.
 */
#include "quorvane_belt_data/models/common_belt_models/multi_pulley_datum.h"

#include <nlohmann/json.hpp>

#include "quorvane_belt_data/models/catalogue_cells.h"

namespace quorvane {

namespace {

template <class Cells>
MultiPulleyDatum readMultiPulleyDatum(const Cells& json) {
  MultiPulleyDatum row;
  row.section = CatalogueCells::text(json, "Section");
  row.timfa = CatalogueCells::text(json, "TIMFA");
  row.timfb = CatalogueCells::text(json, "TIMFB");
  row.timfc = CatalogueCells::text(json, "TIMFC");
  row.cf = CatalogueCells::text(json, "CF");
  row.rg = CatalogueCells::text(json, "RG");
  row.cbFactorI = CatalogueCells::text(json, "CBFactorI");
  row.cbFactorO = CatalogueCells::text(json, "CBFactorO");
  row.baseLength = CatalogueCells::text(json, "Base length [mm]");
  // The numbered keys go from K2 straight to K4; no K3 is read for this table, unlike the power
  // rating constants.
  row.k1 = CatalogueCells::text(json, "K1");
  row.k2 = CatalogueCells::text(json, "K2");
  row.k4 = CatalogueCells::text(json, "K4");
  row.rgs = CatalogueCells::text(json, "RGS");
  row.rgf = CatalogueCells::text(json, "RGF");
  row.rfs = CatalogueCells::text(json, "RFS");
  row.rff = CatalogueCells::text(json, "RFF");
  return row;
}

}  // namespace

MultiPulleyDatum MultiPulleyDatum::fromJson(const nlohmann::json& json) {
  return readMultiPulleyDatum(json);
}

MultiPulleyDatum MultiPulleyDatum::fromCells(const CatalogueRow& row) {
  return readMultiPulleyDatum(row);
}

}  // namespace quorvane
