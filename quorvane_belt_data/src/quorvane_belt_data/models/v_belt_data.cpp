#include "quorvane_belt_data/models/v_belt_data.h"

#include "quorvane_belt_data/models/catalogue_cells.h"
#include "quorvane_belt_data/models/catalogue_stream_reader.h"

namespace quorvane {

namespace {

// The tables in reading order: the order in which their errors are told.
template <class Visit>
void visitVBeltTables(VBeltData& data, Visit&& visit) {
  visit("BASICSECTIONDATA", data.basicSectionData);
  visit("MULTIPULLEYDATA", data.multiPulleyData);
  visit("DATUMDIAMETERDIFFERENTIALS", data.datumDiameterDifferentials);
  visit("OUTSIDEDIAMETERDIFFERENTIALS", data.outsideDiameterDifferentials);
  visit("BACKSIDEDIAMETERDIFFERENTIALS", data.backsideDiameterDifferentials);
  visit("STANDARDPULLEYDIMENSIONS", data.standardPulleyDimensions);
  visit("CENTREDISTANCEALLOWANCES", data.centreDistanceAllowances);
  visit("POWERRATINGCONSTANTS", data.powerRatingConstants);
  visit("STANDARDSTOCKSIZES", data.standardStockSizes);
  visit("RECOMMENDEDPULLEYDIAMETERS", data.recommendedPulleyDiameters);
  visit("SECTIONSELECTIONGRAPHS", data.sectionSelectionGraphs);
  visit("MAXIMUMBELTSPEED", data.maximumBeltSpeed);
  visit("OVERALLBELTSPEED", data.overallBeltSpeed);
  visit("BASEBELTLENGTH", data.baseBeltLength);
}

}  // namespace

VBeltData VBeltData::fromJson(const nlohmann::json& json) {
  CatalogueCells::checkFile(json);
  VBeltData data;
  visitVBeltTables(
      data, [&json](const char* name, auto& rows) { CatalogueCells::readTable(json, name, rows); });
  return data;
}

VBeltData vBeltDataFromJson(std::string_view text) {
  VBeltData data;
  CatalogueStreamReader reader;
  visitVBeltTables(data, [&reader](const char* name, auto& rows) { reader.table(name, rows); });
  reader.read(text);
  return data;
}

std::optional<VBeltData> vBeltDataFromPieces(CatalogueTextSource& text) {
  std::optional<VBeltData> data(VBeltData{});
  CatalogueStreamReader reader;
  visitVBeltTables(*data, [&reader](const char* name, auto& rows) { reader.table(name, rows); });
  if (!reader.readPieces(text)) data.reset();
  return data;
}

}  // namespace quorvane
