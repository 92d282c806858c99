#include "quorvane_belt_data/calculation/synchronous_engine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "quorvane_belt_data/calculation/drive_efficiency.h"
#include "quorvane_belt_data/calculation/motor_standards.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/section_figures.h"
#include "quorvane_belt_data/models/catalogue_errors.h"
#include "support/float_values.h"
#include "sync_engine_fixture.h"

namespace quorvane {
namespace {

using testing::FixtureEngine;
using testing::makeDrive;
const BeltDriveType& kType = BeltDriveType::stNaMorvath8M;
using test_values::kNaN;

TEST(SynchronousEngineIndex, DiameterRowRanges) {
  FixtureEngine engine;
  BeltDriveXY drive = makeDrive(50, 80, 500);
  // Section rows: 50, 60, 80, 80.5 (a 14M row in front is not counted).
  struct Case {
    TSolutionType solution;
    double minDiameter;
    double maxDiameter;
    int first;
    int last;
  };
  const Case cases[] = {
      {TSolutionType::stMultipleGen, 0, 0, 0, 3},
      {TSolutionType::stMultipleGen, 60, 80, 1, 2},      // limits equal to rows are included
      {TSolutionType::stMultiplePos, 55, 1000, 1, 3},    // above every row: the last row
      {TSolutionType::stMultipleGen, 81, 40, 4, -1},     // above every row / below every row
      {TSolutionType::stSpecific, 60.6, 60.6, 1, 1},     // 0.6 mm away matches
      {TSolutionType::stSpecific, 61, 61, 0, 0},         // exactly 1 mm away does not
      {TSolutionType::stSpecific, 80.2, 80.2, 2, 3},     // two rows within 1 mm
      {TSolutionType::stMultipleGen, kNaN, kNaN, 0, 3},  // bounds that are no number: every row
  };
  for (const Case& c : cases) {
    drive.solutionType = c.solution;
    EXPECT_EQ(engine.getMinStdDiameterIndex(*engine.data, kType, drive, c.minDiameter), c.first)
        << c.minDiameter;
    EXPECT_EQ(engine.getMaxStdDiameterIndex(*engine.data, kType, drive, c.maxDiameter), c.last)
        << c.maxDiameter;
  }
  SyncBeltData empty;
  drive.solutionType = TSolutionType::stMultipleGen;
  EXPECT_EQ(engine.getMinStdDiameterIndex(empty, kType, drive, 10), 0);
  EXPECT_EQ(engine.getMaxStdDiameterIndex(empty, kType, drive, 10), -1);
  drive.solutionType = TSolutionType::stSpecific;
  EXPECT_EQ(engine.getMaxStdDiameterIndex(empty, kType, drive, 10), 0);
}

// Inside a run each pulley place is read once and kept: every (row, column, shaft kind) place,
// twice in a run (the second time from what the run kept), fills the pulley and prices the
// belt exactly as the read outside any run does; columns beyond a row's lists among them.
TEST(SynchronousEnginePulleyDetails, KeptPlacesFillThePulleyAsAFreshReadDoes) {
  FixtureEngine engine;
  struct Place {
    int row, column;
    TShaftType shaft;
  };
  std::vector<Place> places;
  for (int row = 0; row < 4; ++row) {
    for (int column = -1; column < 4; ++column) {
      for (TShaftType shaft : {TShaftType::stMetric, TShaftType::stSAE}) {
        places.push_back({row, column, shaft});
      }
    }
  }
  using Filled = std::pair<std::vector<std::string>, std::vector<std::uint64_t>>;
  auto fill = [&](const Place& place) {
    BeltDriveXY drive = makeDrive(50, 80, 500);
    drive.belt.length = 1000;
    drive.belt.width = 30;
    PulleyXY& pulley = drive.pulleys[1];
    pulley.shaftType = place.shaft;
    engine._processDrive(pulley, *engine.data, drive, place.column, place.row, kType);
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return Filled{
        {pulley.fit, pulley.sap},
        {bits(pulley.flangeDiameter), bits(pulley.weight), bits(pulley.minHole),
         bits(pulley.maxHole), bits(pulley.dWidth), bits(pulley.pCosts), bits(drive.belt.cost)}};
  };
  std::vector<Filled> fresh;
  for (const Place& place : places) fresh.push_back(fill(place));
  EXPECT_NE(fresh[2], fresh[4]);  // columns 0 and 1 of the first row differ
  for (int pass = 0; pass < 2; ++pass) {
    const SectionFigures run(*engine.data, kType);
    for (std::size_t i = 0; i < places.size(); ++i) {
      ASSERT_EQ(fill(places[i]), fresh[i])
          << "pass " << pass << ", row " << places[i].row << ", column " << places[i].column;
    }
  }
  // A row outside the section fails inside a run as it does outside.
  const SectionFigures run(*engine.data, kType);
  BeltDriveXY drive = makeDrive(50, 80, 500);
  EXPECT_THROW(engine._processDrive(drive.pulleys[1], *engine.data, drive, 0, 9, kType),
               std::out_of_range);
}

TEST(SynchronousEnginePulleyDetails, ProcessDriveAndDefaults) {
  FixtureEngine engine;
  BeltDriveXY drive = makeDrive(50, 80, 500);
  PulleyXY& driven = drive.pulleys[1];
  drive.belt.length = 1000;
  drive.belt.width = 30;

  engine._setDefaultDriveValues(drive.pulleys[0], drive);
  EXPECT_EQ(drive.pulleys[0].fit, "N/A");
  EXPECT_TRUE(std::isnan(drive.pulleys[0].dWidth));
  EXPECT_TRUE(std::isnan(drive.pulleys[0].flangeDiameter));
  EXPECT_EQ(drive.pulleys[0].pCosts, 0);
  EXPECT_EQ(drive.belt.cost, 0);

  engine._processDrive(driven, *engine.data, drive, 1, 1, kType);
  EXPECT_EQ(driven.fit, "F1");
  EXPECT_EQ(driven.flangeDiameter, 0);  // the row has no flange diameter
  EXPECT_DOUBLE_EQ(driven.weight, 0.6);
  EXPECT_EQ(driven.minHole, 10);
  EXPECT_EQ(driven.maxHole, 30);
  EXPECT_EQ(driven.dWidth, 40);
  EXPECT_EQ(driven.pCosts, 11);
  EXPECT_EQ(driven.sap, "S1");
  EXPECT_EQ(drive.belt.cost, 20);  // restored by the standard pulley

  driven.shaftType = TShaftType::stSAE;
  engine._processDrive(driven, *engine.data, drive, 0, 0, kType);
  EXPECT_DOUBLE_EQ(driven.minHole, 12.7);
  EXPECT_DOUBLE_EQ(driven.maxHole, 34.925);
  EXPECT_EQ(driven.flangeDiameter, 60);

  engine.data->recommendedPulleyDiameters[1].nominalTaperLockBushFit.clear();
  engine._processDrive(driven, *engine.data, drive, 0, 0, kType);
  EXPECT_EQ(driven.fit, "");
}

TEST(SynchronousEnginePulleyDetails, ShaftCheck) {
  FixtureEngine engine;
  struct Case {
    TShaftType shaft;
    const char* size;
    double minHole;
    double maxHole;
    bool outOfRange;
  };
  const Case cases[] = {
      {TShaftType::stSAE, "1 3/8", 12.7, 34.925, false},  // bore equal to the maximum fits
      {TShaftType::stSAE, "1 3/8", 12.7, 30, true},
      {TShaftType::stSAE, "1/2", 12.7, 30, false},  // bore equal to the minimum fits
      {TShaftType::stSAE, "-1", 50, 60, false},     // unknown size: no check
      {TShaftType::stMetric, "-1", 50, 60, false},
      {TShaftType::stMetric, "25", 10, 30, false},
      {TShaftType::stMetric, "40", 10, 50, true},       // not in the table: bore 0
      {TShaftType::stMetric, "25", kNaN, kNaN, false},  // no limits: never out of range
  };
  for (const Case& c : cases) {
    BeltDriveXY drive = makeDrive(50, 80, 500);
    PulleyXY& pulley = drive.pulleys[1];
    pulley.shaftType = c.shaft;
    pulley.shaftSize = c.size;
    pulley.minHole = c.minHole;
    pulley.maxHole = c.maxHole;
    int calls = 0;
    engine.validateShaftSize(drive, 1, [&] { ++calls; });
    EXPECT_EQ(calls, c.outOfRange ? 1 : 0) << c.size << " " << c.maxHole;
  }
}

// Both pulleys standard on rows 0 (50 mm) and 2 (80 mm); power 5 kW, required factor 1.
struct PassFixture {
  FixtureEngine engine;
  BeltDriveXY drive = makeDrive(50, 80, 500);
  ResultTask task;
  std::vector<double> driverWidths{20, 30};
  std::vector<double> drivenWidths{20, 20, 30, 30, 30};

  PassFixture() {
    resetRejectionCounters();
    drive.belt.length = 1000;
    drive.belt.speed = 5;
    drive.belt.isStandardLength = true;
    drive.pulleys[1].serviceFactor->y = 1;
    engine.requiredServiceFactor = 1;
    for (auto& p : drive.pulleys) {
      p.arc->angle = 180;
      p.span->length = 400;
    }
    task.power = 5;
  }
  void high(int rl, int rh, int nl, int nh, bool strict = true) {
    engine.microOptimization(driverWidths, drivenWidths, rl, rh, nl, nh, task, drive, *engine.data,
                             0, 2, kType, strict);
  }
};

TEST(SynchronousEnginePasses, HighSideThenLowSide) {
  struct Case {
    const char* name;
    double ratingPerMm;
    int rl, rh, nl, nh;
    double maxWidth;
    const char* shaft;
    int rows;
    int serviceFactorRejections;
    std::vector<double> widths;
  };
  const Case cases[] = {
      // 30 mm rates 7.5 kW (margin 0.5), 20 mm 5 kW (margin 0): both saved, high first.
      {"both", 0.25, -1, 1, -1, 4, 0, "-1", 1, 0, {30}},
      {"low only", 0.25, 0, -1, 1, -1, 0, "-1", 1, 0, {20}},
      // The high row's actual factor 1.5 is the reference of the low try: margin -1/3.
      {"high, then low out of band", 0.25, 0, 1, 1, 4, 0, "-1", 1, 1, {30}},
      {"high out of band, low saved", 1.0, 0, 1, 1, 4, 0, "-1", 1, 1, {20}},
      {"face too wide: no row, no count", 0.25, -1, 1, -1, 4, 69, "-1", 0, 0, {}},
      {"face equal to the limit", 0.25, -1, 1, -1, 4, 70, "-1", 1, 0, {30}},
      {"shaft out of range: low side once", 0.25, 0, 1, 1, 4, 0, "40", 0, 0, {}},
  };
  for (const Case& c : cases) {
    PassFixture f;
    f.engine.ratingPerMm = c.ratingPerMm;
    f.drive.pulleys[1].maxWidth = c.maxWidth;
    f.drive.pulleys[1].shaftSize = c.shaft;
    f.high(c.rl, c.rh, c.nl, c.nh);
    ASSERT_EQ(f.engine.results.size(), c.widths.size()) << c.name;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      EXPECT_EQ(f.engine.results[i].beltCountAndWidth.item2, c.widths[i]) << c.name;
    }
    EXPECT_EQ(serviceFactorCount, c.serviceFactorRejections) << c.name;
    EXPECT_EQ(totalRejectedCount, c.serviceFactorRejections) << c.name;
    (void)c.rows;
  }
}

TEST(SynchronousEnginePasses, NonStrictSavesWhateverTheMargin) {
  PassFixture f;
  f.engine.ratingPerMm = 10;
  f.high(0, 1, 1, 4, false);
  EXPECT_EQ(f.engine.results.size(), 2u);
  EXPECT_EQ(totalRejectedCount, 0);
}

TEST(SynchronousEnginePasses, UnderBeltingPassAcceptsANaNMargin) {
  PassFixture f;
  f.engine.ratingPerMm = 0;
  f.task.power = 0;
  f.engine.microOptimizationUnderBelting(f.driverWidths, f.drivenWidths, 0, 1, f.task, f.drive,
                                         *f.engine.data, 0, 2, kType, true);
  EXPECT_EQ(f.engine.results.size(), 1u);
  // The high-side pass rejects the same margin.
  PassFixture g;
  g.engine.ratingPerMm = 0;
  g.task.power = 0;
  g.high(-1, 1, -1, 4);
  EXPECT_EQ(g.engine.results.size(), 0u);
  EXPECT_EQ(serviceFactorCount, 1);
}

TEST(SynchronousEnginePasses, ManualWidthColumns) {
  struct Case {
    const char* name;
    double width;
    bool driverStandard;
    bool drivenStandard;
    std::vector<std::string> bushings;
    std::vector<double> beltCosts;  // drive cost -1 marks a missing price
  };
  const Case cases[] = {
      // Driver row 0 has 30 at column 1; driven row 2 has 30 at columns 2, 3, 4.
      {"1 x 3 columns", 30, true, true, {"F1/F2", "F1/F3", "F1/F4"}, {43, 44, 45}},
      {"width in no row", 25, true, true, {"N/A/N/A"}, {-1}},
      {"driven not standard", 20, true, false, {"F0/N/A"}, {-1}},
      {"neither standard", 30, false, false, {"N/A/N/A"}, {-1}},
  };
  for (const Case& c : cases) {
    PassFixture f;
    f.drive.belt.width = c.width;
    f.drive.belt.beltType = TBeltType::btManual;
    f.drive.belt.ratedPower = 5;
    f.drive.pulleys[0].isStandard = c.driverStandard;
    f.drive.pulleys[1].isStandard = c.drivenStandard;
    f.engine.microOptimization02(f.task, f.drive, *f.engine.data, 0, 2, 0.0, kType, true);
    ASSERT_EQ(f.engine.results.size(), c.bushings.size()) << c.name;
    for (std::size_t i = 0; i < c.bushings.size(); ++i) {
      EXPECT_EQ(f.engine.results[i].bushing, c.bushings[i]) << c.name;
      EXPECT_EQ(f.engine.results[i].driveCost, c.beltCosts[i]) << c.name;
      EXPECT_EQ(f.engine.results[i].beltCountAndWidth.item2, c.width) << c.name;
    }
  }
  PassFixture out;
  out.engine.microOptimization02(out.task, out.drive, *out.engine.data, 0, 2, 3.51, kType, true);
  EXPECT_TRUE(out.engine.results.empty());
  EXPECT_EQ(serviceFactorCount, 1);
}

TEST(SynchronousEngineResultRow, WarningsAndRounding) {
  const std::string kHighSpeed =
      "Special material/balancing is required due to high belt speed! Please contact your "
      "sprocket/pulley supplier or Velmora technical representative\n";
  auto count = [](const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos;
         at = text.find(line, at + line.size())) {
      ++n;
    }
    return n;
  };
  struct Case {
    double beltSpeed;
    int teethInMesh;
    double rated;  // power 5, required factor 1.5
    std::size_t highSpeedLines;
    bool teethLine;
    bool underBelting;
  };
  const Case cases[] = {
      {40, 5, 7.45, 2, true, true},     // 40 above 33 and above the section's 35
      {34, 6, 7.475, 1, false, false},  // 1.495 is within 0.01 of 1.5
      {30, 6, 7.5, 0, false, false},
  };
  for (const Case& c : cases) {
    PassFixture f;
    f.engine.requiredServiceFactor = 1.5;
    f.drive.belt.speed = c.beltSpeed;
    f.drive.belt.ratedPower = c.rated;
    f.drive.belt.width = 30;
    f.task.teethInMesh = c.teethInMesh;
    f.engine.saveResult(f.task, f.drive, kType);
    ASSERT_EQ(f.engine.results.size(), 1u);
    const SolutionData& row = f.engine.results[0];
    EXPECT_EQ(count(row.warnings, kHighSpeed), c.highSpeedLines) << c.beltSpeed;
    EXPECT_EQ(count(row.warnings, "Warning a sprocket has less than 6 teeth in mesh!\n"),
              c.teethLine ? 1u : 0u);
    EXPECT_EQ(count(row.warnings, "Under belting solution!\n"), c.underBelting ? 1u : 0u);
    EXPECT_EQ(row.warnings.rfind("Check shaft lengths!\n", 0), 0u);
    EXPECT_DOUBLE_EQ(f.drive.pulleys[1].serviceFactor->y, c.rated / 5);
  }
}

TEST(SynchronousEngineResultRow, RowFields) {
  PassFixture f;
  f.drive.pulleys[1].speed = 2.46;
  f.drive.belt.speed = 0.1;
  f.drive.belt.ratedPower = 5;
  f.drive.belt.width = 30;
  f.drive.belt.noise = 0;
  f.drive.pulleys[0].pCosts = 12.5;
  f.drive.pulleys[1].pCosts = 20;
  f.engine.beltPrice = 0;
  f.drive.belt.cost = 0;
  f.engine.saveResult(f.task, f.drive, kType);
  const SolutionData& row = f.engine.results.at(0);
  EXPECT_EQ(row.driveNSpeed, 3);  // 2.5 first, then 3
  EXPECT_DOUBLE_EQ(row.beltSpeed, 19.7);
  EXPECT_EQ(row.driveCost, -1);
  EXPECT_DOUBLE_EQ(f.drive.driveCost, 32.5);
  EXPECT_EQ(row.noiseLevel, 80);  // the fixture's noise step ran
  EXPECT_EQ(row.beltPartNumber, "1000-8M-30");
  EXPECT_EQ(row.beltTypeName, "Fixture");
  EXPECT_EQ(row.driveRDiameter, 20);
  EXPECT_EQ(row.driveNDiameter, 31);
  EXPECT_DOUBLE_EQ(row.overallLength, 566.4);  // 500 + 25 + 40 + 1.37
  EXPECT_DOUBLE_EQ(row.centerDistance, 500);
  EXPECT_EQ(row.sapNumbers.item3, "B1");
  EXPECT_EQ(row.pitchDiameters, (Tuple2<double, double>{50, 80}));
  EXPECT_FALSE(row.pulleyPartNames.has_value());
  EXPECT_EQ(f.drive.pulleys[0].thickness, 38);
  EXPECT_EQ(f.drive.belt.beltCount, 1);
  EXPECT_EQ(f.task.driver, &f.drive.pulleys[0]);
}

TEST(SynchronousEngineResultRow, FlangeLineFollowsThePreviousRow) {
  PassFixture f;
  f.drive.belt.ratedPower = 5;
  f.drive.belt.width = 30;
  f.engine.flangedAtStart = Tuple2<bool, bool>{true, true};
  f.drive.pulleys[0].flanged = false;
  f.drive.pulleys[1].flanged = false;
  f.engine.saveResult(f.task, f.drive, kType);
  f.drive.pulleys[0].flanged = true;
  f.engine.saveResult(f.task, f.drive, kType);
  const std::string line = "Check if pulley has a flange.\n";
  EXPECT_EQ(f.engine.results[0].warnings.find(line), std::string::npos);
  EXPECT_NE(f.engine.results[1].warnings.find(line), std::string::npos);
  EXPECT_EQ(f.engine.results[1].flangedPulleys, (Tuple2<bool, bool>{true, false}));

  // An existing drive keeps the pair of the run start.
  PassFixture g;
  g.drive.solutionType = TSolutionType::stSpecific;
  g.drive.belt.ratedPower = 5;
  g.drive.belt.width = 30;
  g.engine.flangedAtStart = Tuple2<bool, bool>{false, false};
  g.drive.pulleys[0].flanged = true;
  g.engine.saveResult(g.task, g.drive, kType);
  g.engine.saveResult(g.task, g.drive, kType);
  for (const SolutionData& row : g.engine.results) {
    EXPECT_NE(row.warnings.find(line), std::string::npos);
    EXPECT_NE(row.warnings.find("Ensure Driver and Driven bearings can handle hub load!\n"),
              std::string::npos);
  }
}

TEST(SynchronousEngineResultRow, NonFiniteValuesAreNotRounded) {
  PassFixture f;
  f.drive.belt.ratedPower = 5;
  f.drive.belt.width = kNaN;
  f.engine.saveResult(f.task, f.drive, kType);
  EXPECT_TRUE(f.engine.results.empty());
  EXPECT_EQ(otherReasonsCount, 1);
  EXPECT_EQ(totalRejectedCount, 1);

  PassFixture g;
  g.drive.belt.ratedPower = 5;
  g.drive.belt.width = 30;
  g.drive.belt.speed = 0;  // noise and pull are not finite
  g.engine.saveResult(g.task, g.drive, kType);
  ASSERT_EQ(g.engine.results.size(), 1u);
  EXPECT_EQ(g.engine.results[0].noiseLevel, 80);
}

TEST(SynchronousEngineTensioning, WritesReferencePulleyAndSpans) {
  PassFixture f;
  f.drive.belt.width = 20;
  f.drive.belt.speed = 20;
  f.task.power = 10;
  f.drive.pulleys[0].arc->angle = 190;
  f.drive.pulleys[1].arc->angle = 170;
  f.drive.pulleys[0].arc->e = -1;
  f.engine.tensioning(kType, f.drive, f.task, *f.engine.data);
  EXPECT_EQ(f.drive.pulleys[0].arc->e, -1);  // not the reference pulley
  EXPECT_NEAR(f.drive.pulleys[1].arc->e, 500, 1e-9);
  EXPECT_NEAR(f.drive.belt.maxInstallationTension, 1.4 * f.drive.belt.installationTension, 1e-9);
  EXPECT_EQ(f.drive.pulleys[0].installationHubLoad.x, f.drive.pulleys[1].installationHubLoad.y);
  EXPECT_NEAR(f.drive.pulleys[0].span->q, 400.0 / 64, 1e-12);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// The length choice on a drive whose driven pulley stands at `centre` (driver at the origin);
// the designed centre distance is 500 mm.
struct LengthChoice {
  testing::FixtureEngine engine;
  BeltDriveXY drive = testing::makeDrive(50, 80, 500);
  ResultTask task;
  std::vector<double> widths{20, 30};
  Point designed{500, 0};

  LengthChoice() {
    resetRejectionCounters();
    task.bestWidth = 1e10;
    task.bestDeviation = 0;
    task.bestLength = 0;
    task.power = 5;
    task.outsideDiameterSum = 140;
    CentreDistanceAllowance row;
    row.minSlackOffAllFlanged = "30";
    task.centreDistanceAllowance = row;
    drive.pulleys[1].serviceFactor->y = 1;
    task.bestDeviation = 1e9;
  }
  void tryAt(double centre, double length, int drivenIndex, bool strict = true) {
    drive.pulleys[1].origin->x = centre;
    drive.belt.length = length;
    engine.initialMicroOptimization(widths, widths, -1, drivenIndex, task, drive, designed,
                                    BeltDriveType::stNaMorvath8M, strict);
  }
};

TEST(SynchronousEngineLengthChoice, NarrowestThenNearestThenFirst) {
  LengthChoice f;
  f.tryAt(520, 1200, 1);  // 30 mm, 20 away
  EXPECT_EQ(f.task.bestLength, 1200);
  f.tryAt(510, 1180, 1);  // same width, nearer: replaces
  EXPECT_EQ(f.task.bestLength, 1180);
  f.tryAt(490, 1140, 1);  // same width, equally near: the first stays
  EXPECT_EQ(f.task.bestLength, 1180);
  f.tryAt(600, 1400, 0);  // narrower at any deviation: replaces
  EXPECT_EQ(f.task.bestLength, 1400);
  EXPECT_EQ(f.task.bestWidth, 20);
  EXPECT_EQ(f.task.bestDeviation, 100);
  f.tryAt(500, 1000, 1);  // wider: kept out, but the belt carries the width tried
  EXPECT_EQ(f.task.bestLength, 1400);
  EXPECT_EQ(f.drive.belt.width, 30);
  f.tryAt(500, 1000, -1);  // no index: no effect, no count
  EXPECT_EQ(totalRejectedCount, 0);
}

TEST(SynchronousEngineLengthChoice, StrictTestsAndTheirEnds) {
  struct Case {
    double centre;
    double ratingPerMm;
    bool strict;
    bool kept;
    int minCentre;
    int band;
  };
  const Case cases[] = {
      {100, 0.25, true, true, 0, 0},     // 140 / 2 + 30 exactly: passes
      {99.9, 0.25, true, false, 1, 0},   // closer than the limit
      {99.9, 0.25, false, true, 0, 0},   // non-strict: no test
      {500, 0.2376, true, true, 0, 0},   // 20 mm rate 4.752 kW: margin just above -0.05
      {500, 0.2374, true, false, 0, 1},  // just below
      {500, 1.125, true, true, 0, 0},    // margin exactly 3.5
      {500, 1.15, true, false, 0, 1},    // above the band
      {500, 1.15, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    LengthChoice f;
    f.engine.ratingPerMm = c.ratingPerMm;
    f.tryAt(c.centre, 1000, 0, c.strict);
    EXPECT_EQ(f.task.bestLength == 1000, c.kept) << c.centre << " " << c.ratingPerMm;
    EXPECT_EQ(minCenterDistanceCount, c.minCentre);
    EXPECT_EQ(serviceFactorCount, c.band);
    EXPECT_EQ(totalRejectedCount, c.minCentre + c.band);
    EXPECT_DOUBLE_EQ(f.task.centerDistance, c.centre);
  }
}

// During a stock-length search the task's copy is of an earlier length; the minimum centre
// distance is that of the length in hand, read in place.
TEST(SynchronousEngineLengthChoice, MinimumCentreDistanceReadsTheLengthInHandsRow) {
  for (const bool inPlace : {true, false}) {
    LengthChoice f;
    f.engine.ratingPerMm = 0.25;
    CentreDistanceAllowance earlier;
    earlier.minSlackOffAllFlanged = "60";
    CentreDistanceAllowance inHand;
    inHand.minSlackOffAllFlanged = "30";
    f.task.centreDistanceAllowance = inPlace ? earlier : inHand;
    if (inPlace) f.task.lengthAllowance = &inHand;
    f.tryAt(100, 1000, 0);  // 140 / 2 + 30 exactly
    EXPECT_EQ(f.task.bestLength, 1000) << inPlace;
    EXPECT_EQ(minCenterDistanceCount, 0) << inPlace;
  }
}

TEST(SynchronousEngineSharedSteps, MotorStandardMinimumAndAnnualEnergy) {
  struct Case {
    TSolutionType solution;
    bool motorStandard;
    bool changed;
  };
  for (const Case c : {Case{TSolutionType::stMultipleGen, true, true},
                       Case{TSolutionType::stMultiplePos, true, true},
                       Case{TSolutionType::stMultipleGen, false, false},
                       Case{TSolutionType::stSpecific, true, false}}) {
    BeltDriveXY drive = testing::makeDrive(50, 80, 500, 1450, 7.5);
    drive.solutionType = c.solution;
    drive.isElectricMotorStandard = c.motorStandard;
    drive.pulleys[0].minDiameter = 1;
    setMinDiameter(drive);
    EXPECT_EQ(drive.pulleys[0].minDiameter,
              c.changed ? BeltDriveUtils::getNema(1, 1450, 7.5) : 1.0);
  }

  BeltDriveXY drive = testing::makeDrive(90, 60, 500, 1450, 10);
  drive.hoursPerWeek = 10;
  drive.weeksPerYear = 10;
  drive.energyCost = 0.1;
  drive.belt.ratedPower = 12;
  drive.belt.beltCount = 3;
  energyConsumptionCalculation(BeltDriveType::stNaMorvath8M, drive);
  EXPECT_DOUBLE_EQ(
      drive.annualEnergy,
      10 * 10 * 0.1 * 10 / BeltDriveUtils::getEfficiency(BeltDriveType::stNaMorvath8M, 60, 10, 12));
  // A friction type rates the whole set of belts.
  energyConsumptionCalculation(BeltDriveType::stNaClassicalA, drive);
  EXPECT_DOUBLE_EQ(drive.annualEnergy,
                   10 * 10 * 0.1 * 10 /
                       BeltDriveUtils::getEfficiency(BeltDriveType::stNaClassicalA, 60, 10, 36));
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// An existing drive on the fixture catalogue: 50 mm driver (row 0) at 1600 rpm, 60 mm driven
// pulley (row 1) 300 mm away, power 5 kW, required factor 1.5.
struct ExistingRun {
  testing::FixtureEngine engine;
  BeltDriveXY drive = testing::makeDrive(50, 60, 300, 1600, 5);
  ResultTask task;

  ExistingRun() {
    resetRejectionCounters();
    OverallBeltSpeed overall;
    overall.section = "8M";
    overall.overallBeltSpeed = "40";
    engine.data->overallBeltSpeed = {overall};
    for (const auto& [x, y] : {std::pair{-3.0, 0.0}, {3.0, 0.0}, {3.0, 5.0}, {-3.0, 5.0}}) {
      SectionSelectionGraph vertex;
      vertex.section = "8M";
      vertex.logDesignPower = std::to_string(x);
      vertex.logFasterShaftSpeed = std::to_string(y);
      engine.data->sectionSelectionGraphs.push_back(vertex);
    }
    drive.solutionType = TSolutionType::stSpecific;
    drive.pulleys[1].speed = 1600 / 1.2;
    for (PulleyXY& p : drive.pulleys) {
      p.minDiameter = p.diameter;
      p.maxDiameter = p.diameter;
    }
    drive.belt.upperLimit = 65;
    drive.belt.lowerLimit = 65;
    drive.belt.adjustableIndex = 1;
    task.driver = &drive.pulleys[0];
    task.driven = &drive.pulleys[1];
  }
  void run(bool strict) {
    const PulleyXY drivenTemplate = drive.pulleys[1].copyWith();
    engine.calculateResults(BeltDriveType::stNaMorvath8M, drive, task, drivenTemplate, strict);
  }
};

TEST(SynchronousEngineSearch, ExistingDriveAndMissingSectionLimits) {
  struct Case {
    const char* name;
    bool dropOverall;
    bool dropMaximum;
    bool dropChart;
    bool strict;
    bool rows;
    int* counter;
  };
  const Case cases[] = {
      {"complete", false, false, false, true, true, nullptr},
      {"no overall speed: every run", true, false, false, false, false, &otherReasonsCount},
      {"no maximum speed: strict", false, true, false, true, false, &maxBeltSpeedCount},
      {"no maximum speed: not strict", false, true, false, false, true, nullptr},
      {"no chart: strict", false, false, true, true, false, &optimalBeltTypeCount},
      {"no chart: not strict", false, false, true, false, true, nullptr},
  };
  for (const Case& c : cases) {
    ExistingRun f;
    if (c.dropOverall) f.engine.data->overallBeltSpeed.clear();
    if (c.dropMaximum) f.engine.data->maximumBeltSpeed.clear();
    if (c.dropChart) f.engine.data->sectionSelectionGraphs.clear();
    f.run(c.strict);
    EXPECT_EQ(!f.engine.results.empty(), c.rows) << c.name;
    if (c.counter != nullptr) {
      EXPECT_EQ(*c.counter, 1) << c.name;
      EXPECT_EQ(totalRejectedCount, 1) << c.name;
    }
    for (const SolutionData& row : f.engine.results) {
      EXPECT_EQ(row.driveNSpeed, 1333) << c.name;
      EXPECT_EQ(row.pitchDiameters, (Tuple2<double, double>{50, 60})) << c.name;
      EXPECT_EQ(std::fmod(row.beltCountAndWidth.item2, 10), 0) << c.name;
    }
    // The run gives the driven pulley its factor back.
    EXPECT_EQ(f.drive.pulleys[1].serviceFactor->y, 1.5) << c.name;
  }
}

TEST(SynchronousEngineSearch, SpeedUpDriveAndSpeedWindow) {
  struct Case {
    double driverSpeed;
    double drivenSpeed;  // required
    bool rows;
  };
  // 60 mm driver, 50 mm driven: the driven pulley turns 1.2 times as fast.
  const Case cases[] = {{1000, 1200, true},
                        {1000, 1200 / 1.03, true},    // the upper end of the window
                        {1000, 1200 / 1.031, false},  // just outside
                        {1000, 1200 / 0.97, true},    // the lower end
                        {1000, 1200 / 0.969, false}};
  for (const Case& c : cases) {
    ExistingRun f;
    std::swap(f.drive.pulleys[0].diameter, f.drive.pulleys[1].diameter);
    for (PulleyXY& p : f.drive.pulleys) p.minDiameter = p.maxDiameter = p.diameter;
    f.drive.pulleys[0].speed = c.driverSpeed;
    f.drive.pulleys[1].speed = c.drivenSpeed;
    f.run(false);
    EXPECT_EQ(!f.engine.results.empty(), c.rows) << c.drivenSpeed;
    for (const SolutionData& row : f.engine.results) {
      EXPECT_NE(
          row.warnings.find("Speed-up drive! The required service factor has been increased!"),
          std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(SynchronousEngineSearch, WidthFanOutAroundTheRequiredWidth) {
  // Common widths of rows 0 {20, 30} and 1 {20, 30, 30}; design power 7.5 kW.
  struct Case {
    double ratingPerMm;  // required width 7.5 / rating
    std::vector<double> widths;
  };
  const Case cases[] = {
      {0.3, {20, 30, 30}},  // 25 mm: the low side first, then both columns of 30 mm
      {0.01, {30, 30}},     // above every common width: the low side at the widest
      {10, {20}},           // below every common width: the high side only
      {0.25, {30, 30}},     // exactly 30 mm: a listed width is high only, no low side
  };
  for (const Case& c : cases) {
    ExistingRun f;
    f.engine.ratingPerMm = c.ratingPerMm;
    f.run(false);
    std::vector<double> widths;
    for (const SolutionData& row : f.engine.results) widths.push_back(row.beltCountAndWidth.item2);
    EXPECT_EQ(widths, c.widths) << c.ratingPerMm;
  }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(SynchronousEngineResultRow, LineHooksForOtherSynchronousLines) {
  PassFixture gated;
  gated.engine.offers = false;
  gated.drive.belt.ratedPower = 5;
  gated.drive.belt.width = 30;
  gated.engine.saveResult(gated.task, gated.drive, kType);
  EXPECT_TRUE(gated.engine.results.empty());
  EXPECT_EQ(gated.drive.belt.beltCount, 0);  // nothing was changed
  EXPECT_EQ(gated.task.driver, nullptr);
  EXPECT_EQ(totalRejectedCount, 0);

  PassFixture line;
  line.engine.extraLine = "Silver!";
  line.engine.lineCard.shape.usesFlanges = false;
  line.engine.flangedAtStart = Tuple2<bool, bool>{false, false};
  line.drive.pulleys[0].fit = "MPB";
  line.drive.pulleys[0].flanged = true;
  line.drive.belt.ratedPower = 5;
  line.drive.belt.width = 30;
  line.engine.saveResult(line.task, line.drive, kType);
  const SolutionData& row = line.engine.results.at(0);
  EXPECT_EQ(row.warnings.rfind(
                "# MPB or SLB sprockets have to be bored for shaft or bushing!\nSilver!\nCheck "
                "shaft lengths!\n",
                0),
            0u);
  EXPECT_EQ(row.warnings.find("Check if pulley has a flange."), std::string::npos);
  EXPECT_EQ(row.flangedPulleys, (Tuple2<bool, bool>{false, false}));
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(SynchronousEngineSearch, ClearanceTestsPutTheAdjustablePulleyBack) {
  // 50 and 60 mm pulleys: outside diameter sum 112.74 mm, limit 0.55 x = 62.0 mm; the fixture
  // slacks off 10 mm unflanged and takes up 5 mm.
  struct Case {
    const char* name;
    double centre;
    bool rows;
  };
  const Case cases[] = {
      {"clear at both ends", 300, true},
      {"installation end inside the limit", 66, false},
  };
  for (const Case& c : cases) {
    ExistingRun f;
    f.drive.pulleys[1].origin = testing::pointAt(c.centre, 0);
    f.run(false);
    EXPECT_EQ(!f.engine.results.empty(), c.rows) << c.name;
    EXPECT_EQ(otherReasonsCount, c.rows ? 0 : 1) << c.name;
    // Only the whole-teeth rounding of the length may move the pulley (under a pitch).
    EXPECT_NEAR(f.drive.pulleys[1].origin->x, c.centre, 4) << c.name;
    EXPECT_EQ(f.drive.pulleys[1].origin->y, 0) << c.name;
  }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(SynchronousEngineSearch, OptimalWidthIsJudgedAndShownAtTheSavedWidth) {
  // Design power 1.5 x 5 kW at 0.25 kW/mm: the saved width is 30 mm, margin 0 at any previous
  // width of the belt. A previous width far off the band must not decide the strict test.
  for (const double previousWidth : {1.0, 30.0, 1000.0}) {
    ExistingRun f;
    f.drive.belt.beltType = TBeltType::btOptimal;
    f.drive.belt.width = previousWidth;
    f.run(true);
    ASSERT_EQ(f.engine.results.size(), 1u) << previousWidth;
    EXPECT_EQ(serviceFactorCount, 0) << previousWidth;
    const SolutionData& row = f.engine.results[0];
    EXPECT_DOUBLE_EQ(row.beltCountAndWidth.item2, 30) << previousWidth;
    EXPECT_DOUBLE_EQ(row.power.item2, 30 * f.engine.ratingPerMm) << previousWidth;
    EXPECT_DOUBLE_EQ(row.actualServiceFactor, 1.5) << previousWidth;
    // The pulleys are outside the catalogue at this width: the face width of 30 mm shows.
    EXPECT_DOUBLE_EQ(row.overallWidth, 38) << previousWidth;
  }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(SynchronousEngineSearch, MissingPitchIsACatalogueErrorNotARejection) {
  struct Case {
    const char* name;
    bool dropRow;
    const char* pitch;
  };
  const Case cases[] = {
      {"no basic section row", true, ""},
      {"no pitch text", false, nullptr},
      {"pitch not a number", false, "abc"},
      {"pitch 0", false, "0"},
  };
  for (const Case& c : cases) {
    ExistingRun f;
    if (c.dropRow) {
      f.engine.data->basicSectionData.clear();
    } else if (c.pitch == nullptr) {
      f.engine.data->basicSectionData[0].pitch.reset();
    } else {
      f.engine.data->basicSectionData[0].pitch = c.pitch;
    }
    try {
      f.run(true);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const CatalogueDataError& error) {
      const std::string message = error.what();
      for (const char* part : {"Fixture", "section 8M", "Pitch"}) {
        EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
      }
    }
    EXPECT_EQ(totalRejectedCount, 0) << c.name;
    EXPECT_EQ(otherReasonsCount, 0) << c.name;
    EXPECT_TRUE(f.engine.results.empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(SynchronousEngineSearch, EveryDroppedCandidateIsCountedOnce) {
  // 50 and 60 mm pulleys; the fixture's allowances: take-up 5 mm, slack-off 10 mm unflanged.
  struct Case {
    const char* name;
    double drivenSpeed;  // required; 1333 is the pair's own
    double centre;
    double travel;  // both ways
  };
  const Case cases[] = {
      {"driven speed outside the window", 1000, 300, 65},
      // Outside the window and too close: counted once, for the speed.
      {"outside the window and too close", 1000, 60, 65},
      {"travel smaller than the allowances", 1600 / 1.2, 300, 2},
  };
  for (const Case& c : cases) {
    ExistingRun f;
    f.drive.pulleys[1].speed = c.drivenSpeed;
    f.drive.pulleys[1].origin = testing::pointAt(c.centre, 0);
    f.drive.belt.upperLimit = c.travel;
    f.drive.belt.lowerLimit = c.travel;
    f.run(false);
    EXPECT_TRUE(f.engine.results.empty()) << c.name;
    EXPECT_EQ(otherReasonsCount, 1) << c.name;
    EXPECT_EQ(totalRejectedCount, 1) << c.name;
  }
}

TEST(SynchronousEngineSearch, PairsWhoseWidthPassesGiveNoRowAreCountedUnderOtherReasons) {
  // The existing 50 on 60 mm drive (rows 1 and 2 of the fixture, widths {20, 30} and
  // {20, 30, 30}); each case leaves the pair without a row and must count it once.
  struct Case {
    const char* name;
    std::function<void(ExistingRun&)> edit;
    bool rows;
    int other;
  };
  auto row = [](ExistingRun& f, std::size_t index) -> RecommendedPulleyDiameter& {
    return f.engine.data->recommendedPulleyDiameters.at(index);
  };
  const Case cases[] = {
      {"control: rows", [](ExistingRun&) {}, true, 0},
      {"no width common to both pulleys",
       [&](ExistingRun& f) {
         row(f, 2).beltWidth = {"25", "35", "35"};
       },
       false, 1},
      {"a shaft no listed bore takes",
       [&](ExistingRun& f) {
         row(f, 1).maxHoleMetric = {"20", "20"};
         f.drive.pulleys[0].shaftSize = "25";
       },
       false, 1},
      {"a pulley wider than allowed", [](ExistingRun& f) { f.drive.pulleys[1].maxWidth = 25; },
       false, 1},
      {"no entry the line offers", [](ExistingRun& f) { f.engine.offers = false; }, false, 1},
  };
  for (const Case& c : cases) {
    ExistingRun f;
    c.edit(f);
    f.run(false);
    EXPECT_EQ(!f.engine.results.empty(), c.rows) << c.name;
    EXPECT_EQ(otherReasonsCount, c.other) << c.name;
    EXPECT_EQ(totalRejectedCount, c.other) << c.name;
  }
}

// The width lists are read at load, but a list with an entry that is not a number still fails
// the run as the strict reading of the row does; lists that read give the run's rows.
TEST(SynchronousEngine, AWidthThatIsNotANumberFailsTheRun) {
  const std::vector<std::string> bad[] = {{"20", "3O"}, {"x"}, {"20", ""}, {"20", "30 mm"}};
  for (const auto& widths : bad) {
    ExistingRun f;
    f.engine.data->recommendedPulleyDiameters.at(2).beltWidth = TextList(widths);
    EXPECT_THROW(f.run(false), NumberFormatError) << widths.back();
  }
  ExistingRun f;
  f.engine.data->recommendedPulleyDiameters.at(2).beltWidth =
      TextList(std::vector<std::string>{" 20 ", "3e1", "30.0"});
  f.run(false);
  EXPECT_FALSE(f.engine.results.empty());
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// Pairs of catalogue pulleys that miss the speed window are counted without being placed; the
// drive ends as if every pair had been placed: the last pair's diameters, ratio, speed and
// outside diameters, and the flange flags every pair of the last driver row left.
TEST(SynchronousEngineSearch, PairsMissingTheWindowEndAsIfEachHadBeenPlaced) {
  struct Case {
    const char* name;
    double drivenSpeed;  // required
  };
  // Rows 50, 60, 80 (flange 70: never flanged), 80.5 mm; 1458.3 rpm makes 50 on 60 mm only,
  // the second pair of sixteen.
  const Case cases[] = {{"every pair misses", 100}, {"an early pair is judged", 1458.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetRejectionCounters();
    FixtureEngine engine;
    engine.data->recommendedPulleyDiameters.at(3).flangeDiameter = "70";
    BeltDriveXY drive = makeDrive(50, 80, 500);
    drive.solutionType = TSolutionType::stMultipleGen;
    for (PulleyXY& p : drive.pulleys) p.minDiameter = p.maxDiameter = 0;  // every row
    drive.pulleys[1].speed = c.drivenSpeed;
    ResultTask task;
    const PulleyXY drivenTemplate = drive.pulleys[1].copyWith({});
    engine.calculateResults(kType, drive, task, drivenTemplate, false);
    const PulleyXY& driver = drive.pulleys[0];
    const PulleyXY& driven = drive.pulleys[1];
    EXPECT_TRUE(engine.results.empty());
    EXPECT_EQ(otherReasonsCount, 16);  // the judged pairs find no stock length
    EXPECT_EQ(totalRejectedCount, 16);
    EXPECT_EQ(driver.diameter, 80.5);
    EXPECT_EQ(driven.diameter, 80.5);
    EXPECT_EQ(driven.speedRatio, 1);
    EXPECT_EQ(driven.speed, 1750);
    EXPECT_TRUE(driver.flanged);
    EXPECT_FALSE(driven.flanged);  // the 80 mm pair before the last
    EXPECT_EQ(task.outsideDiameterSum, 90 + (80.5 + 1.37));
    const double dx = driver.origin->x - driven.origin->x;
    const double dy = driver.origin->y - driven.origin->y;
    EXPECT_EQ(task.centerDistance, std::sqrt(dx * dx + dy * dy));
  }
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(SynchronousEngineSearch, StrictLengthChoiceReadsTheLineSlackOffColumnOfTheStockLength) {
  // New design on the 50 and 60 mm pulleys with one 320 mm stock belt: 73.44 mm apart. Half
  // the outside diameter sum is 56.37 mm; the fixture's row slacks off 20 mm all flanged and
  // has no plain column, so only the all-flanged column keeps the stock length out. Without
  // flange flags the travel reads the plain column: 10 mm towards the driver stays clear.
  struct Case {
    SlackOffColumn column;
    bool strict;
    bool rows;
  };
  const Case cases[] = {
      {SlackOffColumn::allFlanged, true, false},
      {SlackOffColumn::plain, true, true},
      {SlackOffColumn::allFlanged, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.column) << " strict " << c.strict);
    ExistingRun f;
    f.engine.lineCard.slackOff = c.column;
    f.engine.lineCard.shape.usesFlanges = false;
    StandardStockSize stock;
    stock.section = "8M";
    stock.pitchLength = "320";
    stock.beltWidthA = {"20", "30"};
    f.engine.data->standardStockSizes = {stock};
    f.drive.solutionType = TSolutionType::stMultipleGen;
    f.drive.pulleys[1].origin = testing::pointAt(74, 0);
    f.drive.belt.upperLimit = 20;
    f.drive.belt.lowerLimit = 10;
    f.run(c.strict);
    EXPECT_EQ(!f.engine.results.empty(), c.rows);
    EXPECT_EQ(minCenterDistanceCount > 0, !c.rows);
  }
}

}  // namespace
}  // namespace quorvane
