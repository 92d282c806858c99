#pragma once

// A synchronous engine over a small in-memory catalogue with a linear rating, for testing the
// shared steps without the line formulas.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/data/morvath_data.h"
#include "quorvane_belt_data/calculation/sync_engine_math.h"
#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "quorvane_belt_data/models/shaft_data.h"
#include "quorvane_belt_data/models/sync_belt_data.h"
#include "support/drive_fixtures.h"

namespace quorvane::testing {

using test_support::pointAt;

// A two-pulley drive; the driven pulley sits on the x axis at `centre`.
inline BeltDriveXY makeDrive(double d1, double d2, double centre, double speed = 1750,
                             double power = 5) {
  auto pulley = [&](double d, double x, double sf) {
    return test_support::makePulley(
        {.diameter = d, .x = x, .serviceFactor = sf, .power = power, .speed = speed});
  };
  BeltDriveXY drive;
  drive.pulleys.push_back(pulley(d1, 0, 1.0));
  drive.pulleys.push_back(pulley(d2, centre, 1.5));
  return drive;
}

inline RecommendedPulleyDiameter recommendedRow(std::string pitch, std::string flange,
                                                std::vector<std::string> widths) {
  RecommendedPulleyDiameter row;
  row.section = "8M";
  row.pitchDiameter = std::move(pitch);
  if (!flange.empty()) row.flangeDiameter = std::move(flange);
  const std::size_t n = widths.size();
  row.beltWidth = std::move(widths);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    row.nominalTaperLockBushFit.push_back("F" + k);
    row.weightB.push_back("0." + std::to_string(i + 5));
    row.minHoleMetric.push_back("10");
    row.maxHoleMetric.push_back("30");
    row.minHoleSAE.push_back("12.7");
    row.maxHoleSAE.push_back("34.925");
    row.dWidth.push_back(std::to_string(30 + 10 * i));
    row.listPrice.push_back(10.0 + static_cast<double>(i));
    row.sap.push_back("S" + k);
  }
  return row;
}

inline std::shared_ptr<SyncBeltData> fixtureCatalogue() {
  auto data = std::make_shared<SyncBeltData>();
  data->recommendedPulleyDiameters = {
      recommendedRow("50", "60", {"20", "30"}),
      recommendedRow("60", "", {"20", "30", "30"}),
      recommendedRow("80", "90", {"20", "20", "30", "30", "30"}),
      recommendedRow("80.5", "90", {"30"}),
  };
  RecommendedPulleyDiameter other = recommendedRow("10", "12", {"9"});
  other.section = "14M";
  data->recommendedPulleyDiameters.insert(data->recommendedPulleyDiameters.begin(), other);
  BasicSectionDatum basic;
  basic.section = "8M";
  basic.pitch = "8";
  basic.massPerWidthAndLength = "0.0052";
  basic.beltModulusFactorPerMm = "900";
  data->basicSectionData = {basic};
  OutsideDiameterDifferential od;
  od.section = "8M";
  od.outsideDiameterDifferential = "1.37";
  data->outsideDiameterDifferentials = {od};
  MaximumBeltSpeed maxSpeed;
  maxSpeed.section = "8M";
  maxSpeed.maximumBeltSpeed = "35";
  data->maximumBeltSpeed = {maxSpeed};
  StandardPulleyDimension dims;
  dims.section = "8M";
  dims.beltWidth = {"20", "30", "50"};
  data->standardPulleyDimensions = {dims};
  return data;
}

inline std::shared_ptr<ShaftData> fixtureShafts() {
  auto shafts = std::make_shared<ShaftData>();
  ShaftDiameterSSAE inch;
  inch.extraColumnName1 = "1 3/8";
  inch.extraColumnName2 = "34.925";
  ShaftDiameterSSAE half;
  half.extraColumnName1 = "1/2";
  half.extraColumnName2 = "12.7";
  shafts->shaftDiametersSAE = {inch, half};
  ShaftDiametersMetric metric;
  metric.extraColumnName1 = "25";
  ShaftDiametersMetric ten;
  ten.extraColumnName1 = "10";
  shafts->shaftDiametersMetric = {metric, ten};
  return shafts;
}

// Rating: `ratingPerMm` kW per mm of width; theoretical width accordingly.
class FixtureEngine final : public SynchronousEngine {
 public:
  std::shared_ptr<SyncBeltData> data = fixtureCatalogue();
  std::shared_ptr<ShaftData> shafts = fixtureShafts();
  double ratingPerMm = 0.25;
  double beltPrice = 20;
  int saves = 0;
  bool offers = true;
  std::string extraLine;
  // The first shape's switches, with the Morvath tensioning columns.
  SynchronousLineCard lineCard{
      .line = ProductLine::morvath,
      .displayName = "Fixture",
      .speedUpMidStep = 0.1,
      .tensioning = {&BasicSectionDatum::beltModulusFactorPerMm, 1.4, false},
      .shape = {},
      .slackOff = SlackOffColumn::allFlanged,
      .designation = SyncEngineMath::talvynDesignation,
  };
  double noise = 80;  // dB(A) the noise step writes

  bool theoreticalCalculation(BeltDriveXY&, Belt& belt, const SyncBeltData&,
                              const BeltDriveType&) override {
    if (!(ratingPerMm > 0)) return false;
    belt.theoreticalWidth = belt.designPower / ratingPerMm;
    return true;
  }
  void powerRatingCalculation(BeltDriveXY& drive, const BeltDriveType&) override {
    drive.belt.ratedPower = drive.belt.width * ratingPerMm;
  }
  void noiseCalculation(const BeltDriveType&, BeltDriveXY& drive) override {
    drive.belt.noise = noise;
  }
  const SynchronousLineCard& card() const override { return lineCard; }
  void saveResult(ResultTask& task, BeltDriveXY& drive, const BeltDriveType& type) override {
    ++saves;
    SynchronousEngine::saveResult(task, drive, type);
  }

 protected:
  bool offersRow(const BeltDriveType&, const SyncBeltData&, const Belt&) const override {
    return offers;
  }
  std::string lineWarning(const BeltDriveType&, const Belt&) const override { return extraLine; }
  std::shared_ptr<const SyncBeltData> lineData() const override { return data; }
  std::shared_ptr<const ShaftData> shaftData() const override { return shafts; }
  const std::vector<BeltDriveType>& lineBelts() const override { return MorvathData::belts; }
  const CentreDistanceAllowance& getCDALim(const BeltDriveType&, const SyncBeltData&, double,
                                           double) const override {
    static const CentreDistanceAllowance row = [] {
      CentreDistanceAllowance r;
      r.minTakeUp = "5";
      r.minSlackOffAllFlanged = "20";
      r.minSlackOffOneNotFlanged = "15";
      r.minSlackOffNoneFlanged = "10";
      return r;
    }();
    return row;
  }
  double getCosts(const BeltDriveType&, const SyncBeltData&, double, double) const override {
    return beltPrice;
  }
  std::string getBeltSAPNumber(const BeltDriveType&, const SyncBeltData&, double,
                               double) const override {
    return "B1";
  }
  std::string getShortName(const BeltDriveType&, double) const override { return "8M"; }
  int diameterToNt(const BeltDriveType&, const SyncBeltData&, double diameter) const override {
    return static_cast<int>(std::lround(diameter * SyncEngineMath::kPi / 8));
  }
  double getSPDim(const BeltDriveType&, const SyncBeltData&, double width) const override {
    return width + 8;
  }
};

}  // namespace quorvane::testing
