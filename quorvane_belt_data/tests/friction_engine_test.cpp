#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calculation/data/dravik_data.h"
#include "calculation/data/ostrel_data.h"
#include "friction_engine_fixture.h"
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
    return PulleyXY(PulleyXY::Params{.isStandard = strictStandard,
                                     .diameter = 100,
                                     .origin = pointAt(x, 0),
                                     .serviceFactor = pointAt(serviceFactor, serviceFactor),
                                     .power = power,
                                     .speed = rpm,
                                     .minSpeed = 3,
                                     .maxSpeed = 3,
                                     .shaftSize = "-1",
                                     .span = std::make_shared<SpanXY>(),
                                     .arc = std::make_shared<ArcXY>(),
                                     .tensioner = std::make_shared<TensionerXY>()});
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

}  // namespace
}  // namespace quorvane
