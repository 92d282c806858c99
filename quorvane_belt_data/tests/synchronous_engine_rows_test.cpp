// Result rows of the shared synchronous frame: the warnings that depend on the noise, the
// service factor and the sprocket tooth limits, and the design power taken from the driver when
// the driven pulley asks for less.
#include <gtest/gtest.h>

#include <string>

#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/synchronous_engine.h"
#include "sync_engine_fixture.h"

namespace quorvane {
namespace {

using testing::FixtureEngine;
const BeltDriveType& kRowsType = BeltDriveType::stNaMorvath8M;

bool hasLine(const SolutionData& row, const std::string& line) {
  return row.warnings.find(line + "\n") != std::string::npos;
}

// One saved row of a 30 mm belt over a driver on row 0 and a driven pulley on row 2; power
// 5 kW, required factor 1.
SolutionData savedSyncRow(double noise, double ratedPower, double driverDiameter,
                          double driverSpeed) {
  FixtureEngine engine;
  engine.noise = noise;
  engine.requiredServiceFactor = 1;
  BeltDriveXY drive = testing::makeDrive(driverDiameter, 80, 500, driverSpeed);
  drive.belt.length = 1000;
  drive.belt.speed = 5;
  drive.belt.width = 30;
  drive.belt.ratedPower = ratedPower;
  drive.belt.isStandardLength = true;
  for (PulleyXY& p : drive.pulleys) {
    p.arc->angle = 180;
    p.span->length = 400;
  }
  drive.pulleys[1].speed = 1750;
  ResultTask task;
  task.power = 5;
  task.teethInMesh = 10;
  engine.saveResult(task, drive, kRowsType);
  EXPECT_EQ(engine.results.size(), 1u);
  return engine.results.at(0);
}

TEST(SynchronousEngineWarnings, NoiseServiceFactorAndReducedLife) {
  const std::string kNoise =
      "Noise levels over 85(dB(A)), may need noise protection for personnel!";
  const std::string kFactor =
      "Service factor is greater than 2.5, contact Velmora for minimum tension requirements!";
  const std::string kLife = "This drive should only be used if a reduction in life is allowable!";
  // Morvath 8M asks for 22 teeth below 2000 rpm and 28 below 2500 rpm; 50 mm on the 8 mm pitch
  // is 20 teeth, 56.1 mm is 22.
  struct Case {
    const char* name;
    double noise;
    double rated;  // actual factor = rated / 5
    double driverDiameter;
    double driverSpeed;
    bool noiseLine;
    bool factorLine;
    bool reducedLife;
  };
  const Case cases[] = {
      {"quiet, factor 2.5, enough teeth", 85, 12.5, 56.1, 1750, false, false, false},
      {"just over 85 dB(A)", 85.01, 12.5, 56.1, 1750, true, false, false},
      {"factor just over 2.5", 80, 12.55, 56.1, 1750, false, true, false},
      {"20 teeth below 2000 rpm", 80, 7.5, 50, 1750, false, false, true},
      {"22 teeth at 2000 rpm", 80, 7.5, 56.1, 2000, false, false, true},
      {"everything at once", 90, 15, 50, 1750, true, true, true},
  };
  for (const Case& c : cases) {
    const SolutionData row = savedSyncRow(c.noise, c.rated, c.driverDiameter, c.driverSpeed);
    EXPECT_EQ(hasLine(row, kNoise), c.noiseLine) << c.name;
    EXPECT_EQ(hasLine(row, kFactor), c.factorLine) << c.name;
    EXPECT_EQ(hasLine(row, kLife), c.reducedLife) << c.name;
    EXPECT_EQ(row.isReducedLife, c.reducedLife) << c.name;
  }
  EXPECT_EQ(savedSyncRow(85.5, 7.5, 56.1, 1750).noiseLevel, 86);
}

// An existing drive on the fixture catalogue: 50 mm driver (row 0) at 1600 rpm, 60 mm driven
// pulley (row 1) 300 mm away, required factor 1.5, 1 kW of rating per mm of width.
struct ExistingDrive {
  FixtureEngine engine;
  BeltDriveXY drive = testing::makeDrive(50, 60, 300, 1600, 5);
  ResultTask task;

  ExistingDrive(double driverPower, double drivenPower) {
    resetRejectionCounters();
    OverallBeltSpeed overall;
    overall.section = "8M";
    overall.overallBeltSpeed = "40";
    engine.data->overallBeltSpeed = {overall};
    engine.ratingPerMm = 1;
    drive.solutionType = TSolutionType::stSpecific;
    drive.pulleys[0].power = driverPower;
    drive.pulleys[1].power = drivenPower;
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
    const PulleyXY drivenTemplate = drive.pulleys[1].copyWith();
    engine.calculateResults(kRowsType, drive, task, drivenTemplate, false);
  }
};

// Design power = required factor x driven power, but never below the driver's power: then the
// driver's power is designed for, with the factor (1.0, 1.0), and the margin is taken against it.
TEST(SynchronousEngineSearch, DriverPowerIsTheFloorOfTheDesignPower) {
  struct Case {
    const char* name;
    double driverPower;
    double drivenPower;
    double width;   // the narrowest listed width at or above design power / 1 kW per mm
    double power;   // the row's power
    double factor;  // rated power / that power
  };
  const Case cases[] = {
      // 1.5 x 10 = 15 kW is below 20 kW: 20 kW, 20 mm, factor 1.0.
      {"driver stronger than the design power", 20, 10, 20, 20, 1.0},
      // 1.5 x 10 = 15 kW is above 5 kW: 15 kW needs 20 mm, which rates 20 kW, factor 2.0.
      {"driver weaker than the design power", 5, 10, 20, 10, 2.0},
      // 1.5 x 10 = 15 kW against exactly 15 kW: no substitution.
      {"equal", 15, 10, 20, 10, 2.0},
  };
  for (const Case& c : cases) {
    ExistingDrive f(c.driverPower, c.drivenPower);
    ASSERT_FALSE(f.engine.results.empty()) << c.name;
    const SolutionData& row = f.engine.results.front();
    EXPECT_DOUBLE_EQ(row.beltCountAndWidth.item2, c.width) << c.name;
    EXPECT_DOUBLE_EQ(row.power.item1, c.power) << c.name;
    EXPECT_DOUBLE_EQ(row.actualServiceFactor, c.factor) << c.name;
  }
}

// The flange flags of a new design are set once per driver row and only ever cleared by the
// rows after it: a driven pulley cleared at one driven row stays cleared for the later driven
// rows of the same driver row, and the next driver row starts flanged again.
TEST(SynchronousEngineSearch, FlangeDecisionsCarryOverTheDrivenRows) {
  // Fixture rows: 0 = 50 mm (flange 60), 1 = 60 mm (no flange: cleared), 2 = 80 mm (flange 90).
  struct Case {
    const char* name;
    double driverMin, driverMax, drivenMin, drivenMax;
    bool driverFlanged, drivenFlanged;  // as the last candidate leaves them
  };
  const Case cases[] = {
      {"flanged rows only", 50, 50, 80, 80, true, true},
      {"driven cleared at row 1 stays cleared at row 2", 50, 50, 60, 80, true, false},
      {"the next driver row starts flanged again", 60, 80, 80, 80, true, true},
      {"cleared driver row last", 50, 60, 80, 80, false, true},
  };
  for (const Case& c : cases) {
    FixtureEngine engine;
    resetRejectionCounters();
    BeltDriveXY drive = testing::makeDrive(50, 80, 500, 1750, 5);
    drive.pulleys[0].minDiameter = c.driverMin;
    drive.pulleys[0].maxDiameter = c.driverMax;
    drive.pulleys[1].minDiameter = c.drivenMin;
    drive.pulleys[1].maxDiameter = c.drivenMax;
    drive.belt.adjustableIndex = 1;
    drive.belt.upperLimit = drive.belt.lowerLimit = 65;
    ResultTask task;
    task.driver = &drive.pulleys[0];
    task.driven = &drive.pulleys[1];
    const PulleyXY drivenTemplate = drive.pulleys[1].copyWith();
    engine.calculateResults(kRowsType, drive, task, drivenTemplate, false);
    EXPECT_EQ(drive.pulleys[0].flanged, c.driverFlanged) << c.name;
    EXPECT_EQ(drive.pulleys[1].flanged, c.drivenFlanged) << c.name;
  }
}

}  // namespace
}  // namespace quorvane
