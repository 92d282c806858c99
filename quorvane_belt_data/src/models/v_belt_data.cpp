/*
 * Builds the catalogue of a V-belt or ribbed belt line from file text. vBeltDataFromJson parses
 * the text and passes the object to fromJson, which runs checkFile before it converts the named
 * tables one after another. An exception from one of these steps reaches the caller, and the
 * partly filled local catalogue is discarded.
 */
#include "models/v_belt_data.h"

#include "models/catalogue_cells.h"

namespace quorvane {

VBeltData VBeltData::fromJson(const nlohmann::json& json) {
  using CatalogueCells::table;
  CatalogueCells::checkFile(json);
  VBeltData data;
  // Reading order of the V-belt and ribbed belt files.
  data.basicSectionData = table<BasicSectionDatum>(json, "BASICSECTIONDATA");
  data.multiPulleyData = table<MultiPulleyDatum>(json, "MULTIPULLEYDATA");
  // Read here but not by SyncBeltData, like BASEBELTLENGTH at the end; these are the tables that
  // set the two kinds of catalogue apart. teethCorrection and beltLengthCorrection are not
  // assigned and keep their defaults.
  data.datumDiameterDifferentials =
      table<DatumDiameterDifferential>(json, "DATUMDIAMETERDIFFERENTIALS");
  data.outsideDiameterDifferentials =
      table<OutsideDiameterDifferential>(json, "OUTSIDEDIAMETERDIFFERENTIALS");
  data.backsideDiameterDifferentials =
      table<BackSideDiameterDifferential>(json, "BACKSIDEDIAMETERDIFFERENTIALS");
  data.standardPulleyDimensions = table<StandardPulleyDimension>(json, "STANDARDPULLEYDIMENSIONS");
  data.centreDistanceAllowances = table<CentreDistanceAllowance>(json, "CENTREDISTANCEALLOWANCES");
  data.powerRatingConstants = table<PowerRatingConstant>(json, "POWERRATINGCONSTANTS");
  data.standardStockSizes = table<StandardStockSize>(json, "STANDARDSTOCKSIZES");
  data.recommendedPulleyDiameters =
      table<RecommendedPulleyDiameter>(json, "RECOMMENDEDPULLEYDIAMETERS");
  data.sectionSelectionGraphs = table<SectionSelectionGraph>(json, "SECTIONSELECTIONGRAPHS");
  data.maximumBeltSpeed = table<MaximumBeltSpeed>(json, "MAXIMUMBELTSPEED");
  data.overallBeltSpeed = table<OverallBeltSpeed>(json, "OVERALLBELTSPEED");
  data.baseBeltLength = table<BaseBeltLength>(json, "BASEBELTLENGTH");
  return data;
}

VBeltData vBeltDataFromJson(std::string_view text) {
  return VBeltData::fromJson(CatalogueCells::parseFile(text));
}

}  // namespace quorvane
