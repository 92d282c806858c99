#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "friction_engine_fixture.h"
#include "quorvane_belt_data/calculation/data/dravik_data.h"
#include "quorvane_belt_data/calculation/data/ostrel_data.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using friction_testing::Counters;
using friction_testing::FixtureEngine;
using friction_testing::pointAt;

// A new design as the calculation hands it to the engines: a fresh belt in the standard width
// mode, pulley 1 adjustable along +x, and the driven template with its own origin.
struct Design {
  BeltDriveXY drive;
  PulleyXY drivenTemplate;
  ResultTask task;
};

Design newDesign(double drivenSpeed, double power, double serviceFactor, double centre,
                 double speed = 1450, bool strictStandard = true) {
  auto pulley = [&](double x, double rpm) {
    return test_support::makePulley({.diameter = 100,
                                     .x = x,
                                     .serviceFactor = serviceFactor,
                                     .power = power,
                                     .speed = rpm,
                                     .isStandard = strictStandard});
  };
  BeltDriveXY drive;
  drive.pulleys.push_back(pulley(0, speed));
  drive.pulleys.push_back(pulley(centre, drivenSpeed));
  drive.belt.upperLimit = 150;
  drive.belt.lowerLimit = 150;
  drive.belt.adjustableIndex = 1;
  PulleyXY drivenTemplate = drive.pulleys[1].copyWith({.origin = pointAt(centre, 0)});
  Design design{std::move(drive), std::move(drivenTemplate), {}};
  design.task.driver = &design.drive.pulleys[0];
  design.task.driven = &design.drive.pulleys[1];
  return design;
}

class FrictionEngineRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::loadSampleCatalogues(); }
  void SetUp() override { resetRejectionCounters(); }
};

double pitchDifferential(const BeltDriveType& type) {
  const auto data = type.code >= 151 ? BeltDataProvider::instance().getOstrelData()
                                     : BeltDataProvider::instance().getDravikData();
  for (const auto& row : *data->datumDiameterDifferentials) {
    if (row.section == type.shortName) {
      return parseLenient(type.code >= 151 ? row.effectiveDiameterDifferential
                                           : row.datumDiameterDifferential);
    }
  }
  return 0;
}

// Properties every row of a strict new design must have.
void checkRows(const std::vector<SolutionData>& rows, const BeltDriveType& type,
               double requiredSpeed, double power, double serviceFactor, double bandHigh) {
  const double dd = pitchDifferential(type);
  for (const SolutionData& row : rows) {
    SCOPED_TRACE(row.beltPartNumber + " " + std::to_string(row.driveRDiameter) + "/" +
                 std::to_string(row.driveNDiameter));
    const double v = row.driveRSpeed * (row.driveRDiameter + dd) / 19098.6;
    EXPECT_NEAR(row.beltSpeed, v / 0.00508, 0.06);
    EXPECT_LE(std::abs(row.driveNSpeed - requiredSpeed), requiredSpeed * 0.03 + 1);
    const double count = row.beltCountAndWidth.item1;
    const double margin = count * row.power.item2 / (power * serviceFactor) - 1;
    EXPECT_GE(margin, -0.05 - 1e-12);
    EXPECT_LE(margin, bandHigh + 1e-12);
    EXPECT_EQ(row.noiseLevel, -1);
    EXPECT_TRUE(row.isFriction);
    EXPECT_FALSE(row.pitchDiameters.has_value());
    EXPECT_EQ(row.beltDriveType, type);
    EXPECT_EQ(row.warnings.find("Special belt length"), std::string::npos);
  }
}

TEST_F(FrictionEngineRun, VBeltSectionsGiveStrictRows) {
  struct Case {
    const BeltDriveType* type;
    double drivenSpeed, power, centre;
  };
  const Case cases[] = {
      {&BeltDriveType::stNaClassicalA, 725, 4, 500},
      {&BeltDriveType::stNaClassicalBX, 960, 11, 700},
      {&BeltDriveType::stNaWedge5V, 725, 30, 1000},
      {&BeltDriveType::stNaKaldrenB, 725, 15, 900},
      {&BeltDriveType::stNaOlvendSPB, 960, 22, 900},
      {&BeltDriveType::stNaOlvendXPZ, 1160, 3, 450},
      {&BeltDriveType::stNaWedgeQzt5V, 725, 30, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type->shortName);
    Design d = newDesign(c.drivenSpeed, c.power, 1.3, c.centre);
    Dravik& engine = Dravik::_instance();
    engine.calculateResults(*c.type, d.drive, d.task, d.drivenTemplate, true);
    EXPECT_FALSE(engine.results.empty());
    checkRows(engine.results, *c.type, c.drivenSpeed, c.power, 1.3, 3.5);
    for (const SolutionData& row : engine.results) {
      EXPECT_EQ(row.beltTypeName, Dravik::getBeltTypeName(*c.type));
      EXPECT_TRUE(row.pulleyPartNames.has_value());
      // Banded belts are named by strands and band ("3/B60"), single belts by count ("3 - A46").
      const bool banded = c.type->code >= 114 && c.type->code <= 125;
      EXPECT_EQ(row.beltPartNumber.find(banded ? "/" : " - ") != std::string::npos, true);
      if (banded) {
        EXPECT_EQ(row.installationTension.item1, 1.5 * row.installationTension.item2);
      }
    }
  }
}

TEST_F(FrictionEngineRun, RibbedSectionsGiveStrictRows) {
  struct Case {
    const BeltDriveType* type;
    double drivenSpeed, power, centre;
  };
  const Case cases[] = {
      {&BeltDriveType::stNaOstrelPJ, 1450, 0.75, 300},
      {&BeltDriveType::stNaOstrelPK, 725, 3, 400},
      {&BeltDriveType::stNaOstrelPL, 725, 11, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type->shortName);
    Design d = newDesign(c.drivenSpeed, c.power, 1.2, c.centre, 2900);
    Ostrel& engine = Ostrel::_instance();
    engine.calculateResults(*c.type, d.drive, d.task, d.drivenTemplate, true);
    EXPECT_FALSE(engine.results.empty());
    checkRows(engine.results, *c.type, c.drivenSpeed, c.power, 1.2, 0.3);
    for (const SolutionData& row : engine.results) {
      EXPECT_FALSE(row.pulleyPartNames.has_value());
      EXPECT_EQ(row.driveCost, -1);  // the line prices nothing
      EXPECT_EQ(row.beltPartNumber.find(OstrelData::getShortName(*c.type, 0)),
                row.beltPartNumber.find(' ') + 1);
    }
    EXPECT_EQ(driveRBushingCount + driveNBushingCount + bothBushingsCount, 0);
  }
}

// The stock-length search lets the passes read the length's allowance row in place; when it
// ends, the task must hold a copy of its own and no pointer into the search's rows.
TEST_F(FrictionEngineRun, TheTaskKeepsNoPointerToAnAllowanceRowAfterARun) {
  Design d = newDesign(725, 4, 1.3, 500);
  Dravik::_instance().calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task,
                                       d.drivenTemplate, true);
  ASSERT_FALSE(Dravik::_instance().results.empty());
  EXPECT_EQ(d.task.lengthAllowance, nullptr);
  EXPECT_TRUE(d.task.centreDistanceAllowance.has_value());
  Design o = newDesign(725, 3, 1.2, 400, 2900);
  Ostrel::_instance().calculateResults(BeltDriveType::stNaOstrelPK, o.drive, o.task,
                                       o.drivenTemplate, true);
  ASSERT_FALSE(Ostrel::_instance().results.empty());
  EXPECT_EQ(o.task.lengthAllowance, nullptr);
}

// Records the allowance row the passes read in place, with the belt length it was read at.
template <typename Engine>
struct AllowanceRecording : Engine {
  std::vector<std::pair<double, const CentreDistanceAllowance*>> seen;
  void firstPass(const std::vector<double>& driverGrooves, const std::vector<double>& drivenGrooves,
                 int driverPosition, int drivenPosition, ResultTask& task, BeltDriveXY& drive,
                 const Point& desiredOrigin, bool strict) override {
    seen.emplace_back(drive.belt.length, task.allowance());
    Engine::firstPass(driverGrooves, drivenGrooves, driverPosition, drivenPosition, task, drive,
                      desiredOrigin, strict);
  }
};

// The stock-length table keeps each length's row by address: the row the passes read must be
// the catalogue's own row of the length in hand, the second run (from the kept table) as well.
TEST_F(FrictionEngineRun, ThePassesReadTheAllowanceRowOfTheLengthInHand) {
  auto check = [](auto& engine, const BeltDriveType& type, const BaseBeltData& data, auto&& lookUp,
                  Design d) {
    SCOPED_TRACE(type.shortName);
    engine.calculateResults(type, d.drive, d.task, d.drivenTemplate, true);
    ASSERT_FALSE(engine.seen.empty());
    const auto& rows = data.centreDistanceAllowances;
    for (const auto& [length, row] : engine.seen) {
      SCOPED_TRACE(length);
      ASSERT_NE(row, nullptr);
      EXPECT_TRUE(row >= rows.data() && row < rows.data() + rows.size());
      // The belt lies within 0.01 mm of its stock length, which the catalogue gives to 0.1 mm.
      EXPECT_EQ(row, &lookUp(type, data, std::round(length * 10) / 10, 0));
    }
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const auto dravikData = BeltDataProvider::instance().getDravikData();
    AllowanceRecording<Dravik> dravik;
    check(dravik, BeltDriveType::stNaClassicalA, *dravikData, DravikData::getCDALim,
          newDesign(725, 4, 1.3, 500));
    AllowanceRecording<Dravik> wedge;
    check(wedge, BeltDriveType::stNaOlvendSPB, *dravikData, DravikData::getCDALim,
          newDesign(960, 22, 1.3, 900));
    AllowanceRecording<Ostrel> ostrel;
    check(ostrel, BeltDriveType::stNaOstrelPK, *BeltDataProvider::instance().getOstrelData(),
          OstrelData::getCDALim, newDesign(725, 3, 1.2, 400, 2900));
  }
}

TEST_F(FrictionEngineRun, EachRunStartsFromTheCalculationsServiceFactor) {
  // A factor below 1 is raised to 1 for every pair (design power below the driver's power).
  for (double factor : {1.4, 0.8}) {
    SCOPED_TRACE(factor);
    Design d = newDesign(725, 4, factor, 500);
    Dravik& dravik = Dravik::_instance();
    dravik.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate, true);
    const std::vector<SolutionData> first = dravik.results;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(d.drive.pulleys[1].serviceFactor->x, factor);
    dravik.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate, true);
    EXPECT_EQ(dravik.requiredServiceFactor, factor);
    ASSERT_EQ(dravik.results.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(dravik.results[i].warnings, first[i].warnings);
      EXPECT_EQ(dravik.results[i].beltCountAndWidth, first[i].beltCountAndWidth);
    }
    Ostrel::_instance().calculateResults(BeltDriveType::stNaOstrelPK, d.drive, d.task,
                                         d.drivenTemplate, true);
    EXPECT_EQ(Ostrel::_instance().requiredServiceFactor, factor);
    EXPECT_EQ(d.drive.pulleys[1].serviceFactor->y, factor);
  }
}

TEST_F(FrictionEngineRun, RibbedRowsCarryNothingFromAnEarlierVBeltRun) {
  Design d = newDesign(725, 4, 1.3, 500);
  Dravik::_instance().calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task,
                                       d.drivenTemplate, true);
  ASSERT_FALSE(Dravik::_instance().results.empty());
  EXPECT_GT(Dravik::_instance().results.front().driveCost, 0);
  Ostrel& ostrel = Ostrel::_instance();
  ostrel.calculateResults(BeltDriveType::stNaOstrelPK, d.drive, d.task, d.drivenTemplate, true);
  ASSERT_FALSE(ostrel.results.empty());
  for (const SolutionData& row : ostrel.results) {
    EXPECT_EQ(row.driveCost, -1);
    EXPECT_FALSE(row.pulleyPartNames.has_value());
    EXPECT_NE(row.sapNumbers.item1.rfind("201", 0), 0u);  // no V-belt article numbers
  }
  EXPECT_EQ(d.drive.belt.catalogueName, "");
  EXPECT_EQ(d.drive.pulleys[0].pName, "");
}

TEST_F(FrictionEngineRun, CustomPulleysOfferTheRoundedCountByValue) {
  // Neither pulley is standard: both take the groove list of the section's second row
  // (2, 3, 3, 4 in the fixture), and the first pass offers the up-rounded count itself.
  struct Case {
    double power;
    bool rows;
  };
  for (const Case c : {Case{4, true}, Case{9, false}}) {
    resetRejectionCounters();
    FixtureEngine<Dravik> engine;
    Design d = newDesign(580, c.power, 1.0, 420, 1450, false);
    d.drive.pulleys[0].diameter = 100;
    d.drive.pulleys[1].diameter = 250;
    d.drivenTemplate.diameter = 250;
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate,
                            false);
    SCOPED_TRACE(c.power);
    if (c.rows) {
      ASSERT_FALSE(engine.results.empty());
      EXPECT_EQ(d.task.bestBeltCount, std::ceil(d.drive.belt.theoreticalWidth));
    } else {
      // Five or more belts: no groove list entry holds the count, so no length is chosen.
      EXPECT_TRUE(engine.results.empty());
      EXPECT_EQ(d.task.bestLength, 0);
    }
  }
}

// Records the belt length of every length the stock-length loop finds and rates.
struct FoundLengths : FixtureEngine<Dravik> {
  std::vector<double> found;
  void firstPass(const std::vector<double>& driverGrooves, const std::vector<double>& drivenGrooves,
                 int driverPosition, int drivenPosition, ResultTask& task, BeltDriveXY& drive,
                 const Point& desiredOrigin, bool strict) override {
    found.push_back(std::round(drive.belt.length * 10) / 10);
    FixtureEngine<Dravik>::firstPass(driverGrooves, drivenGrooves, driverPosition, drivenPosition,
                                     task, drive, desiredOrigin, strict);
  }
};

// The fixture catalogue with section A's stock lengths replaced by `lengths`, in that order.
std::shared_ptr<const VBeltData> withStockLengths(const std::vector<double>& lengths) {
  std::string json = friction_testing::kCatalogueJson;
  const std::size_t from = json.find(R"({"Section": "A", "Standard belt datum length)");
  const std::size_t to = json.find(R"({"Section": "B-KCB", "Standard belt datum length)");
  std::string rows;
  for (const double length : lengths) {
    const std::string name = "A" + std::to_string(static_cast<int>(length));
    rows += R"x({"Section": "A", "Standard belt datum length [mm]": ")x" + std::to_string(length) +
            R"x(", "BName": [")x" + name + R"x("], "Industry Standard": [")x" + name +
            R"x("], "List Price (USD)": [10], "SAP": ["S)x" + name + R"x("]},)x" + "\n";
  }
  json.replace(from, to - from, rows);
  return std::make_shared<const VBeltData>(vBeltDataFromJson(json));
}

TEST_F(FrictionEngineRun, StockLengthsSkippedTogetherStopWhereTheirRunStopsRising) {
  // After a skipped length, the longer lengths of a rising run with the same allowance that lie
  // beyond the travel ends are all skipped at once, and so are the shorter ones short of them up
  // to the last such one. Reachable lengths after an unreachable longer one (the run falls) or
  // after short ones (the run rises into reach) must still be found, as they are alone.
  auto foundOf = [](const std::vector<double>& lengths) {
    FoundLengths engine;
    engine.catalogueOverride = withStockLengths(lengths);
    // Custom pulleys, as in the test above: rows for reachable lengths.
    Design d = newDesign(580, 4, 1.0, 420, 1450, false);
    d.drive.pulleys[0].diameter = 100;
    d.drive.pulleys[1].diameter = 250;
    d.drivenTemplate.diameter = 250;
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate,
                            false);
    std::vector<double> found = engine.found;
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<double> alone = foundOf({1350, 1450});
  ASSERT_GT(std::count(alone.begin(), alone.end(), 1350.0), 0);
  ASSERT_GT(std::count(alone.begin(), alone.end(), 1450.0), 0);
  EXPECT_EQ(foundOf({2000, 2500, 3000, 1350, 1010, 1020, 1030, 1450}), alone);
  EXPECT_EQ(foundOf({2000, 2500, 3000, 3500, 1010, 1020, 1030, 1040, 1350, 1450}), alone);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST_F(FrictionEngineRun, ReferenceDrivesPerLine) {
  // A: 1450 -> 725 rpm, 4 kW, factor 1.3, 500 mm; PK: 2900 -> 725 rpm, 3 kW, 1.3, 400 mm.
  Design a = newDesign(725, 4, 1.3, 500);
  Dravik& dravik = Dravik::_instance();
  dravik.calculateResults(BeltDriveType::stNaClassicalA, a.drive, a.task, a.drivenTemplate, true);
  ASSERT_EQ(dravik.results.size(), 24u);
  const SolutionData& v = dravik.results.front();
  EXPECT_EQ(v.beltTypeName, "ardix V");
  EXPECT_EQ(v.beltPartNumber, "6 - A52");
  EXPECT_EQ(v.driveRDiameter, 75);
  EXPECT_EQ(v.driveNDiameter, 150);
  EXPECT_EQ(v.driveNSpeed, 725);
  EXPECT_EQ(v.beltSpeed, 1120.9);
  EXPECT_EQ(v.overallLength, 617.9);
  EXPECT_EQ(v.centerDistance, 498.8);
  EXPECT_EQ(v.bushing, "1108/2012");
  EXPECT_NEAR(v.driveCost, 141.96, 1e-9);
  EXPECT_NEAR(v.power.item2, 0.974330, 1e-6);
  EXPECT_EQ(v.beltCountAndWidth, (Tuple2<double, double>{6, 13}));
  EXPECT_EQ(v.centerDistanceAllowances, (Tuple2<double, double>{28, 17}));
  EXPECT_NEAR(v.installationTension.item1, 182.414, 1e-3);
  EXPECT_NEAR(v.tensionForce.item2, 9.28357, 1e-4);
  EXPECT_EQ(v.sapNumbers.item3, "201003200");
  EXPECT_EQ(v.warnings,
            "Check shaft lengths!\nEnsure Driver and Driven bearings can handle hub load!\n"
            "Drive must be properly aligned to give intended service life!\n");
  EXPECT_EQ(dravik.results[1].beltPartNumber, "5 - A53");
  EXPECT_TRUE(std::any_of(dravik.results.begin(), dravik.results.end(), [](const SolutionData& r) {
    return r.warnings.find("Under belting solution!") != std::string::npos;
  }));
  // Other reasons: the 1134 of the 34 x 34 section A pairs outside the 3 % window; none of the
  // 22 pairs inside it is too close at 500 mm.
  EXPECT_EQ(Counters::now(), (Counters{0, 0, 1134, 1, 20, 0, 0, 0, 1155}));

  resetRejectionCounters();
  Design k = newDesign(725, 3, 1.3, 400, 2900);
  Ostrel& ostrel = Ostrel::_instance();
  ostrel.calculateResults(BeltDriveType::stNaOstrelPK, k.drive, k.task, k.drivenTemplate, true);
  ASSERT_EQ(ostrel.results.size(), 18u);
  const SolutionData& r = ostrel.results.front();
  EXPECT_EQ(r.beltPartNumber, "570 K 9");
  EXPECT_EQ(r.driveRDiameter, 48);
  EXPECT_EQ(r.driveNDiameter, 203);
  EXPECT_EQ(r.driveNSpeed, 718);
  EXPECT_EQ(r.beltSpeed, 1524.4);
  EXPECT_EQ(r.centerDistance, 521);
  EXPECT_EQ(r.bushing, "MPB/2517");
  EXPECT_NEAR(r.power.item2, 0.433805, 1e-6);
  EXPECT_NEAR(r.tensionDeflection, 8.04995, 1e-5);
  EXPECT_NEAR(r.tensionForce.item1, 39.5455, 1e-4);
  EXPECT_EQ(r.sapNumbers.item3, "203105760");
  // Other reasons: the 1505 of the 39 x 39 section PK pairs outside the window.
  EXPECT_EQ(Counters::now(), (Counters{0, 0, 1505, 19, 14, 0, 0, 0, 1538}));
}

TEST_F(FrictionEngineRun, ExistingDriveKeepsItsOwnBelt) {
  Design d = newDesign(725, 4, 1.3, 520);
  BeltDriveXY& drive = d.drive;
  drive.solutionType = TSolutionType::stSpecific;
  // An existing drive's standard pulleys are looked up by their own diameters.
  for (auto [i, diameter] : {std::pair{0, 100.0}, std::pair{1, 200.0}}) {
    PulleyXY& pulley = drive.pulleys[static_cast<std::size_t>(i)];
    pulley.diameter = pulley.minDiameter = pulley.maxDiameter = diameter;
  }
  drive.pulleys[1].speed = 725;
  drive.belt.upperLimit = 65;
  drive.belt.lowerLimit = 65;
  const auto data = BeltDataProvider::instance().getDravikData();
  drive.belt.validate(drive, BeltDriveType::stNaClassicalA, *data);
  const double length = drive.belt.length;
  ASSERT_GT(length, 0);
  Dravik& engine = Dravik::_instance();
  engine.calculateResults(BeltDriveType::stNaClassicalA, drive, d.task, d.drivenTemplate, false);
  ASSERT_FALSE(engine.results.empty());
  for (const SolutionData& row : engine.results) {
    EXPECT_EQ(row.driveRDiameter, 100);
    EXPECT_EQ(row.driveNDiameter, 200);
    EXPECT_EQ(row.centerDistance, 520);
    EXPECT_NE(row.warnings.find("Special belt length. Check if available!"), std::string::npos);
    EXPECT_EQ(row.beltPartNumber.substr(1, 4), " - A");
  }
  EXPECT_NEAR(drive.belt.length, length, 1e-9);
}

TEST_F(FrictionEngineRun, MissingSpeedLimitsRejectEveryPair) {
  struct Case {
    bool dropSectionLimit, dropOverallLimit, strict;
    int maxSpeed, other;
  };
  // Two pairs lie in the speed window: 100 mm on 125 and on 125.6 mm; the two others (on 80
  // and 100 mm) count under other reasons in every case, before any speed limit is tried.
  constexpr int kOutsideWindow = 2;
  const Case cases[] = {{true, false, true, 2, 0},
                        {true, false, false, 0, 0},
                        {false, true, false, 0, 2},
                        {false, true, true, 0, 2}};
  for (const Case& c : cases) {
    resetRejectionCounters();
    auto data = std::make_shared<VBeltData>(*friction_testing::fixtureCatalogue());
    if (c.dropSectionLimit) data->maximumBeltSpeed.clear();
    if (c.dropOverallLimit) data->overallBeltSpeed.clear();
    FixtureEngine<Dravik> engine;
    engine.catalogueOverride = data;
    Design d = newDesign(1160, 4, 1.0, 420);
    d.drive.pulleys[0].minDiameter = 100;
    d.drive.pulleys[0].maxDiameter = 100;
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate,
                            c.strict);
    SCOPED_TRACE(::testing::Message() << c.dropSectionLimit << c.dropOverallLimit << c.strict);
    EXPECT_EQ(maxBeltSpeedCount, c.maxSpeed);
    EXPECT_EQ(otherReasonsCount, kOutsideWindow + c.other);
    EXPECT_EQ(engine.results.empty(), c.maxSpeed + c.other > 0);
  }
}

// Pairs surely outside the speed window are counted without being placed; when the run ends on
// such pairs, the drive is left as the last of them places it, as if each had been placed.
TEST_F(FrictionEngineRun, PairsOutsideTheWindowAreCountedAndTheLastIsLeftPlaced) {
  struct Case {
    const char* name;
    double drivenSpeed;
    int outside;  // of the four pairs 100 mm -> 80, 100, 125, 125.6 mm
  };
  // 1812 rpm: only 100 on 80 mm makes the speed; 100 rpm: none does.
  const Case cases[] = {{"last pairs outside", 1812, 3}, {"every pair outside", 100, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetRejectionCounters();
    FixtureEngine<Dravik> engine;
    Design d = newDesign(c.drivenSpeed, 4, 1.0, 420);
    d.drive.pulleys[0].minDiameter = 100;
    d.drive.pulleys[0].maxDiameter = 100;
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate, true);
    const PulleyXY& driver = d.drive.pulleys[0];
    const PulleyXY& driven = d.drive.pulleys[1];
    EXPECT_EQ(otherReasonsCount, c.outside);
    EXPECT_GE(totalRejectedCount, c.outside);
    EXPECT_EQ(driver.diameter, 100);
    EXPECT_EQ(driven.diameter, 125.6);
    EXPECT_EQ(d.task.outsideDiameterSum, 100 + 125.6 + 2 * 6.6);
    const double dx = driver.origin->x - driven.origin->x;
    const double dy = driver.origin->y - driven.origin->y;
    EXPECT_EQ(d.task.centerDistance, std::sqrt(dx * dx + dy * dy));
    const double ratio = FrictionMath::pairRatio(125.6 / 100);
    EXPECT_EQ(driven.speedRatio, ratio);
    EXPECT_EQ(driven.speed, FrictionMath::pairSpeed(1450, ratio));
  }
}

// Records the counts the search hands to the given-count pass instead of running it.
struct RecordingDravik : FixtureEngine<Dravik> {
  std::vector<std::pair<int, int>> calls;
  void microOptimization02(int lowCount, int highCount, ResultTask&, BeltDriveXY&, const VBeltData&,
                           int, int, const BeltDriveType&, bool) override {
    calls.emplace_back(lowCount, highCount);
  }
};

TEST_F(FrictionEngineRun, WidthModeChoosesTheGivenCounts) {
  // An existing 80 on 100 mm drive of the fixture; the power is set so that the required
  // number of belts is `required`.
  auto existing = [](double power) {
    Design d = newDesign(1160, power, 1.0, 420);
    d.drive.solutionType = TSolutionType::stSpecific;
    for (auto [i, diameter] : {std::pair{0, 80.0}, std::pair{1, 100.0}}) {
      PulleyXY& pulley = d.drive.pulleys[static_cast<std::size_t>(i)];
      pulley.diameter = pulley.minDiameter = pulley.maxDiameter = diameter;
    }
    d.drive.pulleys[1].speed = 1160;
    d.drive.belt.upperLimit = d.drive.belt.lowerLimit = 65;
    d.drive.belt.validate(d.drive, BeltDriveType::stNaClassicalA,
                          *friction_testing::fixtureCatalogue());
    return d;
  };
  RecordingDravik probe;
  Design first = existing(1);
  probe.calculateResults(BeltDriveType::stNaClassicalA, first.drive, first.task,
                         first.drivenTemplate, false);
  const double rating = first.drive.belt.ratedPower;
  ASSERT_GT(rating, 0);

  struct Case {
    TBeltType mode;
    double required, userCount;
    std::pair<int, int> counts;  // (low, high)
  };
  const Case cases[] = {
      {TBeltType::btOptimal, 1.2, 0, {1, 2}}, {TBeltType::btOptimal, 0.8, 0, {-1, 1}},
      {TBeltType::btOptimal, 3.6, 0, {3, 4}}, {TBeltType::btManual, 2.9, 3, {-1, 3}},
      {TBeltType::btManual, 3.1, 3, {3, -1}}, {TBeltType::btManual, 3.5, 3.7, {-1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.required);
    RecordingDravik engine;
    Design d = existing(c.required * rating);
    d.drive.belt.beltType = c.mode;
    d.drive.belt.beltCount = c.userCount;
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate,
                            false);
    ASSERT_EQ(engine.calls.size(), 1u);
    EXPECT_NEAR(d.drive.belt.theoreticalWidth, c.required, 1e-9);
    EXPECT_EQ(engine.calls[0], c.counts);
  }

  // A user count or a required count that is no whole number is a rejection, never a cast.
  for (TBeltType mode : {TBeltType::btManual, TBeltType::btOptimal}) {
    resetRejectionCounters();
    RecordingDravik engine;
    Design d = existing(mode == TBeltType::btOptimal ? 1e300 : 1);
    d.drive.belt.beltType = mode;
    d.drive.belt.beltCount = std::nan("");
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate,
                            false);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(otherReasonsCount, 1);
  }
}

TEST_F(FrictionEngineRun, EveryOfferedSectionHasSampleRows) {
  // Driver on a standard diameter a fifth up the section's range, a 2:1 drive (5 % speed
  // tolerance) at about 2.2 diameter sums, a power the section carries.
  std::vector<const BeltDriveType*> sections;
  for (const BeltDriveType& type : DravikData::belts) {
    if (type.shortName != "Z") sections.push_back(&type);
  }
  for (const BeltDriveType& type : OstrelData::belts) sections.push_back(&type);
  for (const BeltDriveType* type : sections) {
    SCOPED_TRACE(type->shortName);
    const bool ribbed = type->code >= 151;
    const auto data = ribbed ? BeltDataProvider::instance().getOstrelData()
                             : BeltDataProvider::instance().getDravikData();
    std::vector<double> diameters;
    for (const auto& row : data->recommendedPulleyDiameters) {
      if (row.section != type->shortName) continue;
      diameters.push_back(ribbed ? parseLenient(row.effectiveDiameter.at(0))
                                 : parseLenient(row.datumDiameter));
    }
    ASSERT_GE(diameters.size(), 6u);
    const double d1 = diameters[diameters.size() / 5];
    const double power = type->code == 151 ? 0.2 : type->code == 152 ? 1 : 5;
    Design d = newDesign(725, power, 1.2, 2.2 * 3 * d1);
    d.drive.pulleys[0].minDiameter = d.drive.pulleys[0].maxDiameter = d1;
    d.drive.pulleys[1].minSpeed = d.drive.pulleys[1].maxSpeed = 5;
    d.drive.belt.upperLimit = d.drive.belt.lowerLimit = 300;
    FrictionEngine& engine = ribbed ? static_cast<FrictionEngine&>(Ostrel::_instance())
                                    : static_cast<FrictionEngine&>(Dravik::_instance());
    resetRejectionCounters();
    engine.calculateResults(*type, d.drive, d.task, d.drivenTemplate, false);
    EXPECT_FALSE(engine.results.empty());
    const double dd = pitchDifferential(*type);
    for (const SolutionData& row : engine.results) {
      EXPECT_NEAR(row.beltSpeed, 1450 * (row.driveRDiameter + dd) / 19098.6 / 0.00508, 0.06);
      EXPECT_LE(std::abs(row.driveNSpeed - 725), 725 * 0.05 + 1);
      EXPECT_GT(row.power.item2, 0);
      EXPECT_NE(row.sapNumbers.item3, "-");  // a stock belt of the section
    }
  }
}

TEST_F(FrictionEngineRun, SearchRejectionsByReason) {
  // Fixture section A, driver 100 mm at 1450 rpm; driven rows 80, 100, 125 and 125.6 mm.
  struct Case {
    const char* what;
    bool chartFarAway;
    double centre, tolerance, requiredSpeed;
    int chart, other;
    bool rows;
  };
  // Every pair outside the speed window counts under other reasons; the centre distance is
  // judged only for the pairs inside it (at 120 mm the 80 and 100 mm rows would be close enough,
  // the 125 mm rows are not).
  const Case cases[] = {
      {"both 125 mm rows in a 3 % window", false, 420, 3, 1160, 0, 2, true},
      {"a 0 % window keeps the exact speed only", false, 420, 0, 1160, 0, 3, true},
      {"no pair in the window", false, 420, 0, 1161, 0, 4, false},
      {"design point outside the chart", true, 420, 3, 1160, 2, 2, false},
      {"centre distance below 0.55 x the outside diameter sum", false, 120, 3, 1160, 0, 2 + 2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetRejectionCounters();
    auto data = std::make_shared<VBeltData>(*friction_testing::fixtureCatalogue());
    if (c.chartFarAway) {
      for (auto& vertex : data->sectionSelectionGraphs) {
        vertex.logDesignPower = parseLenient(vertex.logDesignPower) < 0 ? "2" : "3";
      }
    }
    FixtureEngine<Dravik> engine;
    engine.catalogueOverride = data;
    Design d = newDesign(c.requiredSpeed, 4, 1.0, c.centre);
    d.drive.pulleys[0].minDiameter = d.drive.pulleys[0].maxDiameter = 100;
    d.drive.pulleys[1].minSpeed = d.drive.pulleys[1].maxSpeed = c.tolerance;
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate, true);
    EXPECT_EQ(optimalBeltTypeCount, c.chart);
    EXPECT_EQ(otherReasonsCount, c.other);
    EXPECT_EQ(maxBeltSpeedCount, 0);
    EXPECT_EQ(!engine.results.empty(), c.rows);
    for (const SolutionData& row : engine.results) {
      if (c.tolerance == 0) {
        EXPECT_EQ(row.driveNDiameter, 125);
      }
    }
  }
}

TEST_F(FrictionEngineRun, PairsWithoutRowsAreCountedUnderOtherReasons) {
  // Fixture section A, driver 100 mm at 1450 rpm for 1160 rpm: the 80 and 100 mm driven rows lie
  // outside the window (2 counted in every case), the 125 and 125.6 mm rows inside it. Each
  // case leaves those two pairs without a row and must count both.
  struct Case {
    const char* what;
    double power, centre, travel;
    const char* driverShaft;
    bool existing;
    int other;
  };
  const Case cases[] = {
      {"control: rows", 4, 420, 150, "-1", false, 2},
      {"no stock length within the travel's reach", 4, 600, 45, "-1", false, 2 + 2},
      {"travel below the allowances", 4, 420, 10, "-1", false, 2 + 2},
      {"more belts than the largest groove count", 40, 420, 150, "-1", false, 2 + 2},
      {"a shaft larger than the largest bore", 4, 420, 150, "45", false, 2 + 2},
      {"existing drive: travel below the allowances", 4, 420, 10, "-1", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetRejectionCounters();
    FixtureEngine<Dravik> engine;
    Design d = newDesign(1160, c.power, 1.0, c.centre);
    d.drive.pulleys[0].minDiameter = d.drive.pulleys[0].maxDiameter = 100;
    d.drive.pulleys[0].shaftSize = c.driverShaft;
    d.drive.belt.upperLimit = d.drive.belt.lowerLimit = c.travel;
    if (c.existing) {
      d.drive.solutionType = TSolutionType::stSpecific;
      for (auto [i, diameter] : {std::pair{0, 100.0}, std::pair{1, 125.0}}) {
        PulleyXY& pulley = d.drive.pulleys[static_cast<std::size_t>(i)];
        pulley.diameter = pulley.minDiameter = pulley.maxDiameter = diameter;
      }
      d.drive.pulleys[1].speed = 1160;
      d.drive.belt.validate(d.drive, BeltDriveType::stNaClassicalA,
                            *friction_testing::fixtureCatalogue());
    }
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate,
                            false);
    const bool control = c.other == 2 && !c.existing;
    EXPECT_EQ(engine.results.empty(), !control);
    EXPECT_EQ(otherReasonsCount, c.other);
    EXPECT_EQ(totalRejectedCount, c.other);
  }
}

TEST_F(FrictionEngineRun, TravelEndsKeepTheMinimumCentreDistance) {
  // An existing 100 on 125 mm drive at 420 mm; the slack-off end lies `slackOff` mm closer.
  for (const auto& [slackOff, rejected] : {std::pair{"280", false}, std::pair{"300", true}}) {
    SCOPED_TRACE(slackOff);
    resetRejectionCounters();
    auto data = std::make_shared<VBeltData>(*friction_testing::fixtureCatalogue());
    for (auto& row : data->centreDistanceAllowances) row.minSlackOff = slackOff;
    FixtureEngine<Dravik> engine;
    engine.catalogueOverride = data;
    Design d = newDesign(1160, 4, 1.0, 420);
    d.drive.solutionType = TSolutionType::stSpecific;
    for (auto [i, diameter] : {std::pair{0, 100.0}, std::pair{1, 125.0}}) {
      PulleyXY& pulley = d.drive.pulleys[static_cast<std::size_t>(i)];
      pulley.diameter = pulley.minDiameter = pulley.maxDiameter = diameter;
    }
    d.drive.pulleys[1].speed = 1160;
    d.drive.belt.upperLimit = d.drive.belt.lowerLimit = 400;
    d.drive.belt.validate(d.drive, BeltDriveType::stNaClassicalA, *data);
    engine.calculateResults(BeltDriveType::stNaClassicalA, d.drive, d.task, d.drivenTemplate,
                            false);
    // 0.55 x (100 + 125 + 2 x 6.6) = 131.01 mm; 420 - 300 lies below, 420 - 280 does not.
    EXPECT_EQ(otherReasonsCount, rejected ? 2 : 0);  // one pair per 125 mm row
    EXPECT_EQ(engine.results.empty(), rejected);
    EXPECT_NEAR(d.drive.pulleys[1].origin->x, 420, 1e-9);
  }
}

}  // namespace
}  // namespace quorvane
