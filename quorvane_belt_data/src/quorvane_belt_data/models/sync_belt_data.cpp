#include "quorvane_belt_data/models/sync_belt_data.h"

#include "quorvane_belt_data/models/catalogue_cells.h"
#include "quorvane_belt_data/models/catalogue_stream_reader.h"

namespace quorvane {

namespace {

// The tables in reading order: the order in which their errors are told.
template <class Visit>
void visitSyncTables(SyncBeltData& data, Visit&& visit) {
  visit("BASICSECTIONDATA", data.basicSectionData);
  visit("MULTIPULLEYDATA", data.multiPulleyData);
  visit("OUTSIDEDIAMETERDIFFERENTIALS", data.outsideDiameterDifferentials);
  visit("BACKSIDEDIAMETERDIFFERENTIALS", data.backsideDiameterDifferentials);
  visit("STANDARDPULLEYDIMENSIONS", data.standardPulleyDimensions);
  visit("CENTREDISTANCEALLOWANCES", data.centreDistanceAllowances);
  visit("POWERRATINGCONSTANTS", data.powerRatingConstants);
  visit("TEETHCORRECTION", data.teethCorrection);
  visit("STANDARDSTOCKSIZES", data.standardStockSizes);
  visit("RECOMMENDEDPULLEYDIAMETERS", data.recommendedPulleyDiameters);
  visit("SECTIONSELECTIONGRAPHS", data.sectionSelectionGraphs);
  visit("MAXIMUMBELTSPEED", data.maximumBeltSpeed);
  visit("OVERALLBELTSPEED", data.overallBeltSpeed);
  visit("BELTLENGTHCORRECTION", data.beltLengthCorrection);
}

}  // namespace

SyncBeltData SyncBeltData::fromJson(const nlohmann::json& json) {
  CatalogueCells::checkFile(json);
  SyncBeltData data;
  visitSyncTables(
      data, [&json](const char* name, auto& rows) { CatalogueCells::readTable(json, name, rows); });
  return data;
}

SyncBeltData syncBeltDataFromJson(std::string_view text) {
  SyncBeltData data;
  CatalogueStreamReader reader;
  visitSyncTables(data, [&reader](const char* name, auto& rows) { reader.table(name, rows); });
  reader.read(text);
  return data;
}

std::optional<SyncBeltData> syncBeltDataFromPieces(CatalogueTextSource& text) {
  std::optional<SyncBeltData> data(SyncBeltData{});
  CatalogueStreamReader reader;
  visitSyncTables(*data, [&reader](const char* name, auto& rows) { reader.table(name, rows); });
  if (!reader.readPieces(text)) data.reset();
  return data;
}

}  // namespace quorvane
