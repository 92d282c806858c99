#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/dravik.h"
#include "quorvane_belt_data/calculation/formula_line_engines.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/result_table_generator.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/shaft_check.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "support/belt_type_names.h"
#include "support/edited_catalogues.h"
#include "support/float_values.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using test_values::kPi;
constexpr double kBeltSpeedFactor = 19098.6;

std::shared_ptr<TypeList> listOf(TypeList types) {
  return std::make_shared<TypeList>(std::move(types));
}

BeltDataManager newSession() {
  return BeltDataManager(BeltDriveXY{}, InputConfig{});
}

// A new design over the sample reference drive.
NewDriveInputs referenceInputs() {
  return NewDriveInputs{
      .drivenShaftSize = "-1",
      .driverShaftSize = "-1",
      .shaftUnit = "Mm",
      .motorStandard = false,
      .centreDistance = 800,
      .drivenSpeed = 875,
      .driverSpeed = 1750,
      .energyCost = 0.12,
      .hoursPerWeek = 80,
      .takeUpTravel = 40,
      .drivenMaxDiameter = 0,
      .drivenMaxWidth = 0,
      .driverMaxDiameter = 0,
      .driverMaxWidth = 0,
      .drivenSpeedPlusTolerance = 3,
      .installationTravel = 25,
      .drivenSpeedMinusTolerance = 2,
      .power = 7.5,
      .syncServiceFactor = 1.6,
      .vBeltServiceFactor = 1.3,
      .weeksPerYear = 50,
  };
}

void setCounters(int value) {
  for (int* c : {&maxBeltSpeedCount, &optimalBeltTypeCount, &otherReasonsCount,
                 &minCenterDistanceCount, &serviceFactorCount, &driveRBushingCount,
                 &driveNBushingCount, &bothBushingsCount, &totalRejectedCount}) {
    *c = value;
  }
}

int counterSum() {
  return maxBeltSpeedCount + optimalBeltTypeCount + otherReasonsCount + minCenterDistanceCount +
         serviceFactorCount + driveRBushingCount + driveNBushingCount + bothBushingsCount;
}

void expectCountersZero() {
  EXPECT_EQ(totalRejectedCount, 0);
  EXPECT_EQ(counterSum(), 0);
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::loadSampleCatalogues(); }
  RunContext context;
};

TEST_F(SessionTest, InitWithoutTypesChangesNothing) {
  BeltDataManager m = newSession();
  const auto origin = m.beltDrive.pulleys[1].origin;
  BeltDriveXY& a = m.initBeltDrive();
  BeltDriveXY& b = m.initBeltDrive({.beltDriveTypeList = listOf({})});
  EXPECT_EQ(&a, &m.beltDrive);
  EXPECT_EQ(&b, &m.beltDrive);
  EXPECT_EQ(m.inputConfig.beltDriveTypeList, nullptr);
  EXPECT_EQ(m.beltDrive.pulleys[1].origin, origin);
  EXPECT_EQ(m.beltDrive.pulleys[0].diameter, 200);
}

TEST_F(SessionTest, InitKeepsAndSortsTheCallersList) {
  BeltDataManager m = newSession();
  const auto single = listOf({BDT::stNaZentorL});
  m.initBeltDrive({.beltDriveTypeList = single});
  EXPECT_EQ(m.inputConfig.beltDriveTypeList, single);

  const auto three = listOf({BDT::stNaOstrelPJ, BDT::stNaLumethC8M, BDT::stNaClassicalB});
  m.initBeltDrive({.beltDriveTypeList = three, .solutionType = TSolutionType::stMultipleGen});
  EXPECT_EQ(m.inputConfig.beltDriveTypeList,
            three);  // the same list object, sorted in place
  EXPECT_EQ(*three, (TypeList{BDT::stNaClassicalB, BDT::stNaLumethC8M, BDT::stNaOstrelPJ}));
  // A later copy of the configuration keeps the same list.
  EXPECT_EQ(m.inputConfig.copyWith().beltDriveTypeList, three);
}

TEST_F(SessionTest, NewSynchronousDesignStartsFrom32TeethAndEqualSpeeds) {
  BeltDataManager m = newSession();
  const BeltDriveXY& drive = m.initBeltDrive({.beltDriveTypeList = listOf({BDT::stNaTalvyn8M})});
  const auto data = BeltDataProvider::instance().getTalvynData();
  ASSERT_EQ(drive.pulleys.size(), 2u);
  const PulleyXY& driver = drive.pulleys[0];
  const PulleyXY& driven = drive.pulleys[1];
  EXPECT_EQ(driver.origin->x, 0);
  EXPECT_EQ(driven.origin->x, 800);
  EXPECT_EQ(driver.speed, 1750);
  EXPECT_EQ(driver.shaftSize, "-1");
  EXPECT_EQ(driven.shaftSize, "-1");
  EXPECT_EQ(drive.solutionType, TSolutionType::stMultipleGen);
  // S = 800 / 0.7 and equal speeds: the driver takes S / 2; the driven pulley a
  // whole number of teeth near it.
  const double d1 = 800 / 0.7 / 2;
  EXPECT_DOUBLE_EQ(driver.diameter, d1);
  const int teeth = BeltDriveUtils::diameterToNT(BDT::stNaTalvyn8M, *data, d1);
  EXPECT_DOUBLE_EQ(driven.diameter, BeltDriveUtils::ntToDiameter(BDT::stNaTalvyn8M, *data, teeth));
  EXPECT_DOUBLE_EQ(drive.belt.speed, 1750 * d1 / kBeltSpeedFactor);
}

TEST_F(SessionTest, DiametersFollowSpeedsAndCentreDistance) {
  test_support::TempDir dir;
  test_support::loadEditedCatalogues(dir, [](FileType type, nlohmann::json& source) {
    if (type == FileType::dravik) {
      test_support::setCell(source, "DATUMDIAMETERDIFFERENTIALS", "B",
                            "Datum diameter differential [mm]", "2.5");
    }
  });
  struct Case {
    BeltDriveType type;
    double dDiff;
  };
  for (const Case& c : {Case{BDT::stNaClassicalB, 2.5}, Case{BDT::stNaTalvyn8M, 0}}) {
    BeltDataManager m = newSession();
    m.initBeltDrive({.beltDriveTypeList = listOf({c.type})});
    const BeltDriveXY& drive = m.calculateDiameter(1000, 875, 1750);
    EXPECT_EQ(m.inputConfig.driveRSpeed, 1750);
    EXPECT_EQ(m.inputConfig.driveNSpeed, 875);
    EXPECT_EQ(drive.pulleys[1].origin->x, 1000);
    const double d1 = 1000 / 0.7 * 875 / 2625 - c.dDiff;
    const double v = 1750 * (d1 + c.dDiff) / kBeltSpeedFactor;
    double d2 = v * kBeltSpeedFactor / 875 - c.dDiff;
    if (c.type == BDT::stNaTalvyn8M) {
      d2 = std::round(d2 * kPi / 8) * 8 / kPi;  // whole teeth of the 8 mm pitch
    }
    EXPECT_DOUBLE_EQ(drive.pulleys[0].diameter, d1) << c.type.name();
    EXPECT_NEAR(drive.pulleys[1].diameter, d2, 1e-9) << c.type.name();
    EXPECT_DOUBLE_EQ(drive.belt.speed, v) << c.type.name();

    // Both centres at one point: no diameter candidate is stored.
    const double before0 = drive.pulleys[0].diameter;
    const double before1 = drive.pulleys[1].diameter;
    m.calculateDiameter(0, 875, 1750);
    EXPECT_EQ(m.beltDrive.pulleys[0].diameter, before0) << c.type.name();
    EXPECT_EQ(m.beltDrive.pulleys[1].diameter, before1) << c.type.name();

    // Speeds without a ratio store nothing and do not fail.
    m.calculateDiameter(1000, 0, 0);
    m.calculateDiameter(1000, 100, -100);
    EXPECT_EQ(m.beltDrive.pulleys[0].diameter, before0) << c.type.name();
    EXPECT_EQ(m.beltDrive.pulleys[1].diameter, before1) << c.type.name();
  }
}

TEST_F(SessionTest, SynchronousDrivenPulleyKeepsAtLeastOneTooth) {
  BeltDataManager m = newSession();
  m.initBeltDrive({.beltDriveTypeList = listOf({BDT::stNaTalvyn8M})});
  const BeltDriveXY& drive = m.calculateDiameter(800, 1000000, 1);
  EXPECT_GT(drive.pulleys[0].diameter, 0);
  EXPECT_DOUBLE_EQ(drive.pulleys[1].diameter, 8 / kPi);
}

TEST_F(SessionTest, CentreDistanceAndDriverSpeedEditsRecomputeDiameters) {
  BeltDataManager m = newSession();
  m.initBeltDrive({.beltDriveTypeList = listOf({BDT::stNaClassicalB})});
  m.calculateDiameter(700, 1000, 2000);
  const BeltDriveXY& moved = m.updateCenterDistance(1400);
  EXPECT_EQ(moved.pulleys[1].origin->x, 1400);
  EXPECT_DOUBLE_EQ(moved.pulleys[0].diameter, 1400 / 0.7 / 3);

  const BeltDriveXY& faster = m.updateDriveRSpeed(3000);
  EXPECT_EQ(faster.pulleys[0].speed, 3000);
  EXPECT_DOUBLE_EQ(faster.pulleys[0].diameter, 1400 / 0.7 * 1000 / 4000);
  EXPECT_NEAR(faster.pulleys[1].diameter, faster.pulleys[0].diameter * 3, 1e-9);
}

TEST_F(SessionTest, CalculateResultKeepsTheUserInputsInTheSession) {
  BeltDataManager m = newSession();
  m.initBeltDrive({.beltDriveTypeList = listOf({BDT::stNaTalvyn8M})});
  m.calculateDiameter(800, 875, 1750);
  const double driverDiameter = m.beltDrive.pulleys[0].diameter;
  const double drivenDiameter = m.beltDrive.pulleys[1].diameter;
  const double spanLength = m.beltDrive.pulleys[0].span->length;
  const double arcAngle = m.beltDrive.pulleys[1].arc->angle;

  NewDriveInputs in = referenceInputs();
  in.shaftUnit = "In";
  in.driverShaftSize = "1";
  in.drivenShaftSize = "1 1/8";
  in.drivenMaxDiameter = 400;
  in.drivenMaxWidth = 60;
  in.driverMaxDiameter = 300;
  in.driverMaxWidth = 50;
  const std::vector<SolutionData> rows = m.calculateResult(in, context);
  EXPECT_FALSE(rows.empty());

  const BeltDriveXY& drive = m.beltDrive;
  EXPECT_EQ(drive.belt.upperLimit, 40);
  EXPECT_EQ(drive.belt.lowerLimit, 25);
  EXPECT_EQ(drive.belt.adjustableIndex, 1);
  EXPECT_FALSE(drive.isElectricMotorStandard);
  EXPECT_EQ(drive.energyCost, 0.12);
  EXPECT_EQ(drive.hoursPerWeek, 80);
  EXPECT_EQ(drive.weeksPerYear, 50);
  const PulleyXY& driver = drive.pulleys[0];
  const PulleyXY& driven = drive.pulleys[1];
  EXPECT_EQ(driver.speed, 1750);
  EXPECT_EQ(driven.speed, 875);
  EXPECT_EQ(driven.origin->x, 800);
  EXPECT_EQ(driven.origin->y, 0);
  for (const PulleyXY* p : {&driver, &driven}) {
    EXPECT_EQ(p->shaftType, TShaftType::stSAE);
    EXPECT_EQ(p->minSpeed, 2);
    EXPECT_EQ(p->maxSpeed, 3);
    EXPECT_EQ(p->power, 7.5);
    EXPECT_TRUE(p->flanged);
    // The engines' own service-factor changes stay on their copy.
    EXPECT_EQ(p->serviceFactor->x, 1.3);
    EXPECT_EQ(p->serviceFactor->y, 1.6);
  }
  EXPECT_EQ(driver.shaftSize, "1");
  EXPECT_EQ(driven.shaftSize, "1 1/8");
  EXPECT_EQ(driver.maxDiameter, 300);
  EXPECT_EQ(driven.maxDiameter, 400);
  EXPECT_EQ(driver.maxWidth, 50);
  EXPECT_EQ(driven.maxWidth, 60);
  // The engines chose pulleys on their copy; the session keeps the designed
  // ones.
  EXPECT_EQ(driver.diameter, driverDiameter);
  EXPECT_EQ(driven.diameter, drivenDiameter);
  // Nor do the engines' trial geometries reach the session's span and arc records.
  EXPECT_EQ(driver.span->length, spanLength);
  EXPECT_EQ(driven.arc->angle, arcAngle);

  in.shaftUnit = "Mm";
  in.motorStandard = true;
  m.calculateResult(in, context);
  EXPECT_TRUE(m.beltDrive.isElectricMotorStandard);
  EXPECT_EQ(m.beltDrive.pulleys[0].shaftType, TShaftType::stMetric);
  EXPECT_EQ(m.beltDrive.pulleys[1].shaftType, TShaftType::stMetric);
}

TEST_F(SessionTest, RowsFollowTheSortedSelection) {
  BeltDataManager m = newSession();
  const auto selection = listOf({BDT::stNaTalvyn8M, BDT::stNaZentorH, BDT::stNaClassicalB});
  m.initBeltDrive({.beltDriveTypeList = selection});
  ASSERT_EQ(*selection, (TypeList{BDT::stNaClassicalB, BDT::stNaZentorH, BDT::stNaTalvyn8M}));
  m.calculateDiameter(800, 875, 1750);
  ::testing::internal::CaptureStderr();
  const std::vector<SolutionData> rows = m.calculateResult(referenceInputs(), context);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("\nTotal Rows: " + std::to_string(rows.size()) + "\n"), std::string::npos);

  // Rows come type by type in the sorted order: V-belts, then Zentor, then Talvyn.
  std::set<int> typesSeen;
  std::size_t position = 0;
  for (const SolutionData& row : rows) {
    const auto it = std::find(selection->begin(), selection->end(), row.beltDriveType);
    ASSERT_NE(it, selection->end());
    const auto here = static_cast<std::size_t>(it - selection->begin());
    EXPECT_GE(here, position) << row.beltDriveType.name();
    position = here;
    typesSeen.insert(row.beltDriveType.code);
  }
  EXPECT_GE(typesSeen.size(), 2u);
}

TEST_F(SessionTest, CountersDescribeTheLatestCollectionOnly) {
  BeltDataManager m = newSession();
  m.initBeltDrive({.beltDriveTypeList = listOf({BDT::stNaTalvyn8M})});
  NewDriveInputs tight = referenceInputs();
  tight.syncServiceFactor = 40;  // far beyond any rating: every candidate is rejected
  EXPECT_TRUE(m.calculateResult(tight, context).empty());
  EXPECT_GT(totalRejectedCount, 0);

  m.initBeltDrive({.beltDriveTypeList = listOf({BDT::stDravikA})});
  setCounters(7);
  EXPECT_TRUE(m.calculateResult(referenceInputs(), context).empty());
  expectCountersZero();
}

// A run prepared for another thread writes nothing process-wide: the counters stand still and
// no engine singleton holds its rows until the run is finished on the session's thread, which
// publishes the counts (also those of a run that failed).
TEST_F(SessionTest, APreparedRunWritesNothingProcessWideUntilItIsFinished) {
  BeltDataManager m = newSession();
  // One type per line, so that each line would run on its singleton.
  m.initBeltDrive({.beltDriveTypeList = listOf({BDT::stNaClassicalA, BDT::stNaTalvyn8M})});
  Dravik::_instance().results.clear();
  Talvyn::instance().results.clear();
  NewDriveInputs tight = referenceInputs();
  tight.syncServiceFactor = 40;  // every synchronous candidate is rejected
  setCounters(7);
  BeltDataManager::CalculationEnd ended =
      BeltDataManager::runPreparedCalculation(m.prepareCalculation(tight), context);
  ASSERT_FALSE(ended.failure);
  EXPECT_EQ(totalRejectedCount, 7);
  EXPECT_EQ(counterSum(), 7 * 8);
  EXPECT_TRUE(Dravik::_instance().results.empty());
  EXPECT_TRUE(Talvyn::instance().results.empty());
  ASSERT_FALSE(ended.run.rows.empty());
  EXPECT_GT(ended.run.counts.totalRejected, 0);

  const RejectionCounts counts = ended.run.counts;
  const std::size_t rows = ended.run.rows.size();
  const CalculationRun run = BeltDataManager::finishCalculation(std::move(ended));
  EXPECT_EQ(run.rows.size(), rows);
  EXPECT_EQ(totalRejectedCount, counts.totalRejected);
  EXPECT_EQ(serviceFactorCount, counts.serviceFactor);

  // The same rows and counts as the run on the session's thread.
  const CalculationRun direct = m.runCalculation(tight, context);
  EXPECT_EQ(direct.counts, counts);
  ASSERT_EQ(direct.rows.size(), rows);
  for (std::size_t i = 0; i < rows; ++i) {
    EXPECT_EQ(direct.rows[i].beltPartNumber, run.rows[i].beltPartNumber) << i;
    EXPECT_EQ(direct.rows[i].driveCost, run.rows[i].driveCost) << i;
  }

  // A failed run keeps its counts for the finish, which publishes them and throws.
  BeltDataManager unselected = newSession();
  setCounters(3);
  BeltDataManager::CalculationEnd failed =
      BeltDataManager::runPreparedCalculation(unselected.prepareCalculation(tight), context);
  ASSERT_TRUE(failed.failure);
  EXPECT_EQ(totalRejectedCount, 3);
  EXPECT_THROW(BeltDataManager::finishCalculation(std::move(failed)), std::logic_error);
  expectCountersZero();
}

TEST_F(SessionTest, CollectionWithoutSelectionFailsAfterResettingCounters) {
  setCounters(3);
  BeltDataManager m = newSession();
  ResultTableGenerator generator(m.inputConfig, m.beltDrive, context);
  EXPECT_THROW(generator.getCalculationResult(), std::logic_error);
  expectCountersZero();
  EXPECT_THROW(m.calculateResult(referenceInputs(), context), std::logic_error);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST_F(SessionTest, ShaftTextThatIsNotASizeFailsBeforeAnyEngineForEveryLine) {
  // One V-belt and one synchronous line: both used to treat "abc" differently.
  for (const BeltDriveType& type : {BDT::stNaClassicalB, BDT::stNaTalvyn8M}) {
    for (const bool driverSide : {true, false}) {
      BeltDataManager m = newSession();
      m.initBeltDrive({.beltDriveTypeList = listOf({type})});
      m.calculateDiameter(800, 875, 1750);
      NewDriveInputs inputs = referenceInputs();
      (driverSide ? inputs.driverShaftSize : inputs.drivenShaftSize) = "abc";
      try {
        m.calculateResult(inputs, context);
        ADD_FAILURE() << type.name() << ": no error";
      } catch (const ShaftSizeError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("\"abc\""), std::string::npos) << message;
        EXPECT_NE(message.find(driverSide ? "driver" : "driven"), std::string::npos) << message;
      }
      EXPECT_EQ(totalRejectedCount, 0) << type.name();
    }
  }
}

}  // namespace
}  // namespace quorvane
