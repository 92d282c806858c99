/*
 * Builds the catalogue of a toothed-belt line from file text. The text is parsed to JSON,
 * checkFile runs on the object, and each named table is then converted to rows of its own type.
 * The catalogue stays local until the last table has been read, so an exception on the way leaves
 * the caller without a half-filled one.
 */
#include "models/sync_belt_data.h"

#include "models/catalogue_cells.h"

namespace quorvane {

SyncBeltData SyncBeltData::fromJson(const nlohmann::json& json) {
  using CatalogueCells::table;
  CatalogueCells::checkFile(json);
  SyncBeltData data;
  // Reading order of the synchronous file.
  data.basicSectionData = table<BasicSectionDatum>(json, "BASICSECTIONDATA");
  data.multiPulleyData = table<MultiPulleyDatum>(json, "MULTIPULLEYDATA");
  data.outsideDiameterDifferentials =
      table<OutsideDiameterDifferential>(json, "OUTSIDEDIAMETERDIFFERENTIALS");
  data.backsideDiameterDifferentials =
      table<BackSideDiameterDifferential>(json, "BACKSIDEDIAMETERDIFFERENTIALS");
  data.standardPulleyDimensions = table<StandardPulleyDimension>(json, "STANDARDPULLEYDIMENSIONS");
  data.centreDistanceAllowances = table<CentreDistanceAllowance>(json, "CENTREDISTANCEALLOWANCES");
  data.powerRatingConstants = table<PowerRatingConstant>(json, "POWERRATINGCONSTANTS");
  // This table and BELTLENGTHCORRECTION are read here but not by VBeltData. In return,
  // datumDiameterDifferentials and baseBeltLength are left at their defaults in this catalogue.
  data.teethCorrection = table<TeethCorrection>(json, "TEETHCORRECTION");
  data.standardStockSizes = table<StandardStockSize>(json, "STANDARDSTOCKSIZES");
  data.recommendedPulleyDiameters =
      table<RecommendedPulleyDiameter>(json, "RECOMMENDEDPULLEYDIAMETERS");
  data.sectionSelectionGraphs = table<SectionSelectionGraph>(json, "SECTIONSELECTIONGRAPHS");
  data.maximumBeltSpeed = table<MaximumBeltSpeed>(json, "MAXIMUMBELTSPEED");
  data.overallBeltSpeed = table<OverallBeltSpeed>(json, "OVERALLBELTSPEED");
  data.beltLengthCorrection = table<BeltLengthCorrection>(json, "BELTLENGTHCORRECTION");
  return data;
}

SyncBeltData syncBeltDataFromJson(std::string_view text) {
  return SyncBeltData::fromJson(CatalogueCells::parseFile(text));
}

}  // namespace quorvane
