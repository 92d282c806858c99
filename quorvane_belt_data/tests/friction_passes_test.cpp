/*
 * Exercises the friction-belt selection passes for V-belts (Dravik) and ribbed belts (Ostrel)
 * against a small fixture catalogue. The first pass only updates the best values held in a
 * ResultTask, while the later passes append finished rows to the engine's results list, from which
 * the tests read belt counts, part names, prices and warnings. Rejected candidates show up only in
 * shared rejection counters. Both the counters and the results accumulate, so a test that loops
 * over cases and checks them must clear them before each pass runs. The remaining tests call the
 * catalogue lookups, the naming rules and the row writer directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "friction_engine_fixture.h"
#include "quorvane_belt_data/calculation/data/dravik_data.h"
#include "quorvane_belt_data/calculation/data/ostrel_data.h"
#include "quorvane_belt_data/calculation/motor_standards.h"
#include "support/float_values.h"

namespace quorvane {
namespace {

using friction_testing::Counters;
using friction_testing::fixtureCatalogue;
using friction_testing::FixtureEngine;
using friction_testing::makeDrive;
using friction_testing::pointAt;
using friction_testing::taskFor;

using test_values::kNaN;

class FrictionPasses : public ::testing::Test {
 protected:
  // The counters outlive a single test, so without this reset the exact counts expected below
  // would depend on which tests ran earlier.
  void SetUp() override { resetRejectionCounters(); }
};

// --- first pass -------------------------------------------------------------------------------

TEST_F(FrictionPasses, FirstPassKeepsFewestBeltsThenNearestCentreDistance) {
  // The offers run in sequence against one task. Three belts at deviation 5 win first, then two
  // belts at deviation 8 replace them because the count is compared before the deviation.
  // Deviation 4 then beats 8 at the same count, and the last offer ties on both and changes
  // nothing.
  BeltDriveXY drive = makeDrive(100, 200, 500);
  ResultTask task = taskFor(drive);
  // Start values worse than any offer, so that the first acceptable candidate is taken.
  task.bestBeltCount = 9999;
  task.bestDeviation = 1e9;
  const std::vector<double> grooves{1, 2, 3};
  struct Offer {
    int position;  // count = position + 1
    double deviation;
    double length;
  };
  const Offer offers[] = {{2, 5, 1000}, {1, 8, 1100}, {1, 4, 1200}, {1, 4, 1300}};
  for (const Offer& o : offers) {
    // The wished position stays at (500, 0) while the driven pulley moves away from it, so the
    // distance between the two equals the offer's deviation.
    drive.pulleys[1].origin = pointAt(500 + o.deviation, 0);
    drive.belt.length = o.length;
    DravikData::initialMicroOptimization(grooves, grooves, o.position, o.position, task, drive,
                                         Point{500, 0}, false);
  }
  EXPECT_EQ(task.bestBeltCount, 2);
  EXPECT_EQ(task.bestDeviation, 4);
  EXPECT_EQ(task.bestLength, 1200);  // an exact tie keeps the earlier length
}

// Each V-belt margin is count x 1 kW / 10 kW - 1: 45 belts give 3.5 and pass, 46 give 3.6 and
// fail. A slight shortfall is tolerated, as 9.6 gives -0.04 and passes while 9.4 gives -0.06 and
// fails. The ribbed line uses the same margin with a much lower upper end, and takes its minimum
// centre distance as a share of the diameter sum instead of half the sum plus slack-off.
TEST_F(FrictionPasses, FirstPassStrictChecksByLine) {
  struct Case {
    bool ribbed;
    double centre;  // centre distance, outside diameter sum 1000
    double count;   // rated 1 kW per belt, need 10 kW
    bool accepted;
    int minCentreRejections;
    int serviceFactorRejections;
  };
  const Case cases[] = {
      {false, 519, 10, false, 1, 0},  // below 1000 / 2 + slack-off 20
      {false, 520, 10, true, 0, 0},   {false, 700, 45, true, 0, 0},   // margin 3.5 passes
      {false, 700, 46, false, 0, 1},  {false, 700, 9.6, true, 0, 0},  // margin -0.04 passes
      {false, 700, 9.4, false, 0, 1}, {true, 690, 10, false, 1, 0},   // below 0.7 x the sum
      {true, 700, 11, true, 0, 0},    {true, 700, 14, false, 0, 1},   // ribbed band ends at 0.3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ribbed << " " << c.centre << " " << c.count);
    resetRejectionCounters();
    BeltDriveXY drive = makeDrive(100, 200, c.centre, 1450, 10, 1);
    ResultTask task = taskFor(drive);
    task.outsideDiameterSum = 1000;
    CentreDistanceAllowance allowance;
    // The allowance is text, as in the catalogue row, and has to be turned into a number before it
    // joins the sum: 1000 / 2 + 20 = 520.
    allowance.minSlackOff = "20";
    task.centreDistanceAllowance = allowance;
    task.bestBeltCount = 9999;
    task.bestDeviation = 1e9;
    drive.belt.ratedPower = 1;
    // A one-entry list read at position 0 makes the belt count equal to the case value, which also
    // lets fractional counts probe the edges of the band.
    const std::vector<double> grooves{c.count};
    if (c.ribbed) {
      OstrelData::initialMicroOptimization(grooves, grooves, 0, 0, task, drive, Point{c.centre, 0},
                                           true);
    } else {
      DravikData::initialMicroOptimization(grooves, grooves, 0, 0, task, drive, Point{c.centre, 0},
                                           true);
    }
    // A refused candidate leaves the count at 9999, so comparing with the case count tells
    // acceptance from rejection.
    EXPECT_EQ(task.bestBeltCount == c.count, c.accepted);
    EXPECT_EQ(minCenterDistanceCount, c.minCentreRejections);
    EXPECT_EQ(serviceFactorCount, c.serviceFactorRejections);
    // Each rejection raises its own counter and the total by one, so the total must equal the sum
    // of the two.
    EXPECT_EQ(totalRejectedCount, c.minCentreRejections + c.serviceFactorRejections);
  }
}

// During a stock-length search the task's copy is of an earlier length; the minimum centre
// distance is that of the length in hand, read in place.
TEST_F(FrictionPasses, FirstPassReadsTheLengthInHandsAllowanceRow) {
  // With the in-place row set, the task's own copy asks for 1000 / 2 + 60 = 560 and would reject
  // the 520 centre distance; the row in hand asks for 520 and accepts it. The second round leaves
  // the pointer unset and shows that the copy is then used.
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace);
    resetRejectionCounters();
    BeltDriveXY drive = makeDrive(100, 200, 520, 1450, 10, 1);
    ResultTask task = taskFor(drive);
    task.outsideDiameterSum = 1000;
    CentreDistanceAllowance earlier;
    earlier.minSlackOff = "60";
    CentreDistanceAllowance inHand;
    inHand.minSlackOff = "20";
    task.centreDistanceAllowance = inPlace ? earlier : inHand;
    // The task holds only a pointer here, so the row must stay alive until the pass has returned;
    // both are locals of the same loop round.
    if (inPlace) task.lengthAllowance = &inHand;
    task.bestBeltCount = 9999;
    task.bestDeviation = 1e9;
    drive.belt.ratedPower = 1;
    const std::vector<double> grooves{10};
    DravikData::initialMicroOptimization(grooves, grooves, 0, 0, task, drive, Point{520, 0},
                                         true);  // 1000 / 2 + 20 exactly
    EXPECT_EQ(task.bestBeltCount, 10);
    EXPECT_EQ(minCenterDistanceCount, 0);
  }
}

// The list has three entries, so 3 is the first position past the end, 7 lies well past it and -1
// lies before it. The other position stays at a valid 0, so one bad position alone must be enough
// to stop the pass before it changes the task.
TEST_F(FrictionPasses, FirstPassNeverReadsPastTheGrooveList) {
  BeltDriveXY drive = makeDrive(100, 200, 500);
  drive.pulleys[0].isStandard = false;
  drive.pulleys[1].isStandard = false;
  ResultTask task = taskFor(drive);
  task.bestBeltCount = 9999;
  const std::vector<double> grooves{2, 3, 4};
  for (int position : {3, 7, -1}) {
    DravikData::initialMicroOptimization(grooves, grooves, position, 0, task, drive, Point{500, 0},
                                         false);
    OstrelData::initialMicroOptimization(grooves, grooves, position, 0, task, drive, Point{500, 0},
                                         false);
  }
  EXPECT_EQ(task.bestBeltCount, 9999);
  EXPECT_EQ(task.bestLength, 0);
}

// --- given-count passes -------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> partNames(const std::vector<SolutionData>& rows) {
  // The names are dereferenced without a check, so this helper suits only rows that carry part
  // names. Ribbed rows leave them unset.
  std::vector<std::pair<std::string, std::string>> names;
  for (const SolutionData& row : rows) {
    names.emplace_back(row.pulleyPartNames->item1, row.pulleyPartNames->item2);
  }
  return names;
}

// Indices 1 and 2 are the 100 and 125 diameter rows. Two driver variants and three driven variants
// with 3 grooves give 2 x 3 = 6 rows.
TEST_F(FrictionPasses, GivenCountTriesEveryMatchingVariantPair) {
  FixtureEngine<Dravik> engine;
  BeltDriveXY drive = makeDrive(100, 125, 500);
  ResultTask task = taskFor(drive);
  drive.belt.ratedPower = 2;
  engine.microOptimization02(-1, 3, task, drive, *engine.catalogueOverride, 1, 2,
                             BeltDriveType::stNaClassicalA, true);
  // The order matters too: the driver variant changes slowest, so rows 0 to 2 share the first
  // driver and rows 3 to 5 the second.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"3A-100", "3A-125"},  {"3A-100", "3A-125B"},  {"3A-100", "3A-125C"},
      {"3A-100M", "3A-125"}, {"3A-100M", "3A-125B"}, {"3A-100M", "3A-125C"}};
  EXPECT_EQ(partNames(engine.results), expected);
  for (const SolutionData& row : engine.results) {
    EXPECT_EQ(row.beltCountAndWidth.item1, 3);
    EXPECT_EQ(row.beltPartNumber, "3 - A46");  // stock length, count before the name
    EXPECT_EQ(row.sapNumbers.item3, "SA46");
    EXPECT_GT(row.driveCost, 0);
  }
  // Row 3 is the first with the second driver variant, so its driver bushing comes from that
  // variant, while the driven part is again the first one.
  EXPECT_EQ(engine.results[3].bushing, "MPB/2012");
  EXPECT_EQ(engine.results[0].sapNumbers.item1, "P100b");
  // A default-constructed counter set means that none of the six pairs was rejected on the way.
  EXPECT_EQ(Counters::now(), Counters{});
}

// No variant has 7 grooves, yet a non-strict run still saves one row. Its missing data is marked
// by "N/A" names, a cost of -1 and widths that are not a number, and a warning tells the user
// about it.
TEST_F(FrictionPasses, GivenCountWithoutVariantSavesDefaults) {
  FixtureEngine<Dravik> engine;
  BeltDriveXY drive = makeDrive(100, 125, 500);
  ResultTask task = taskFor(drive);
  drive.belt.ratedPower = 1;
  engine.microOptimization02(-1, 7, task, drive, *engine.catalogueOverride, 1, 2,
                             BeltDriveType::stNaClassicalA, false);
  ASSERT_EQ(engine.results.size(), 1u);
  const SolutionData& row = engine.results[0];
  EXPECT_EQ(row.bushing, "N/A/N/A");
  EXPECT_EQ(row.pulleyPartNames->item1, "N/A");
  EXPECT_EQ(row.driveCost, -1);
  EXPECT_NE(row.warnings.find("may not be a stock item"), std::string::npos);
  // NaN compares unequal even to itself, so an equality check could not confirm this marker.
  EXPECT_TRUE(std::isnan(row.pulleyWidths.item1));

  // In a strict run the same count can fail the band instead; then nothing is saved.
  engine.results.clear();
  // Seventy belts at 1 kW each lie far above the permitted band, so the strict check rejects the
  // count before a default row can be saved.
  engine.microOptimization02(-1, 70, task, drive, *engine.catalogueOverride, 1, 2,
                             BeltDriveType::stNaClassicalA, true);
  EXPECT_TRUE(engine.results.empty());
  EXPECT_EQ(serviceFactorCount, 1);
}

// Driver and driven are the same 80 mm row, so both bushings fail together. At 10 kW the driver
// counter and the both-counter each rise by one, but the total rises only once, because it counts
// the candidate and not each reason.
TEST_F(FrictionPasses, GivenCountBushingRejections) {
  FixtureEngine<Dravik> engine;
  // One belt on "AK31" pulleys at 1450 rpm: the bushings carry 9.27 kW.
  struct Case {
    double designPower;
    int rows, driverRejections, bothRejections;
  };
  const Case cases[] = {{9.0, 1, 0, 0}, {10.0, 0, 1, 1}};
  for (const Case& c : cases) {
    resetRejectionCounters();
    engine.results.clear();
    BeltDriveXY drive = makeDrive(80, 80, 500);
    ResultTask task = taskFor(drive);
    drive.belt.ratedPower = 1;
    drive.belt.designPower = c.designPower;
    engine.microOptimization02(-1, 1, task, drive, *engine.catalogueOverride, 0, 0,
                               BeltDriveType::stNaClassicalA, false);
    EXPECT_EQ(static_cast<int>(engine.results.size()), c.rows);
    EXPECT_EQ(driveRBushingCount, c.driverRejections);
    EXPECT_EQ(bothBushingsCount, c.bothRejections);
    EXPECT_EQ(totalRejectedCount, c.driverRejections);  // the both-counter adds no total
  }
}

// The limit is a torque, so the power it allows falls in step with speed: about 11.19 kW at 1750
// rpm becomes half of that, about 5.59 kW, at 875 rpm and 9.27 kW at 1450 rpm. A part name outside
// the limited ones carries even 500 kW. A speed or power that is not a number counts as carried,
// so missing data does not reject a drive.
TEST_F(FrictionPasses, BushingTorqueRule) {
  Dravik& engine = Dravik::_instance();
  struct Case {
    const char* name;
    double speed, designPower;
    bool carries;
  };
  const Case cases[] = {
      {"AK31", 1750, 11.19, false},        {"AK31", 1750, 11.18, true},
      {"3A-100", 1750, 500, true},         {"XBKZ-2", 1750, 11.19, false},
      {"2BK50", 875, 5.6, false},          {"2BK50", 875, 5.59, true},
      {"AK31", std::nan(""), 11.19, true}, {"AK31", 1750, std::nan(""), true},
  };
  for (const Case& c : cases) {
    BeltDriveXY drive = makeDrive(80, 80, 500, c.speed);
    drive.pulleys[0].pName = c.name;
    drive.belt.designPower = c.designPower;
    EXPECT_EQ(engine._checkBushingTorque(drive.pulleys[0], drive), c.carries) << c.name;
  }
}

// Unlike the V-belt pass, which saves a row for each variant pair, the ribbed pass saves a single
// row from the first variant on each side with the wanted rib count. A side without such a variant
// does not block the row; its bushing simply reads "N/A".
TEST_F(FrictionPasses, RibbedGivenCountTakesTheFirstMatchingVariant) {
  FixtureEngine<Ostrel> engine;
  BeltDriveXY drive = makeDrive(50, 100, 400);
  ResultTask task = taskFor(drive);
  drive.belt.ratedPower = 0.5;
  drive.belt.length = 1905;
  engine.microOptimization02(-1, 6, task, drive, *engine.catalogueOverride, 0, 1,
                             BeltDriveType::stNaOstrelPJ, false);
  ASSERT_EQ(engine.results.size(), 1u);
  const SolutionData& row = engine.results[0];
  EXPECT_EQ(row.sapNumbers.item1, "R50b");  // position 1, the first 6
  EXPECT_EQ(row.bushing, "MPB/N/A");        // the driven row has no 6-rib variant
  EXPECT_EQ(row.beltPartNumber, "750 J 6");
  EXPECT_EQ(row.sapNumbers.item3, "J6");
  EXPECT_FALSE(row.pulleyPartNames.has_value());
  EXPECT_EQ(row.beltTypeName, "ardix V Pelqor");
  EXPECT_EQ(
      OstrelData::getPulleyIndex(BeltDriveType::stNaOstrelPJ, 0, *engine.catalogueOverride, 8), 3);
  // The same diameter index and rib count give -1 under a V-belt type, so callers must test the
  // result before using it as a position.
  EXPECT_EQ(
      OstrelData::getPulleyIndex(BeltDriveType::stNaClassicalA, 0, *engine.catalogueOverride, 8),
      -1);
}

TEST_F(FrictionPasses, RibbedBandIsNarrowerThanTheVBeltBand) {
  // Rib rating 1 kW, 10 kW needed: 11 ribs pass (margin 0.1), 14 ribs fail (0.4).
  FixtureEngine<Ostrel> engine;
  // Fourteen V-belts under the same load would still pass, since that band reaches 3.5; the ribbed
  // band stops at 0.3.
  for (const auto& [ribs, rows] : {std::pair{11, 1}, std::pair{14, 0}}) {
    resetRejectionCounters();
    engine.results.clear();
    BeltDriveXY drive = makeDrive(50, 100, 400, 1450, 10, 1);
    ResultTask task = taskFor(drive);
    drive.belt.ratedPower = 1;
    engine.microOptimization02(-1, ribs, task, drive, *engine.catalogueOverride, 0, 1,
                               BeltDriveType::stNaOstrelPJ, true);
    EXPECT_EQ(static_cast<int>(engine.results.size()), rows) << ribs;
    // Each round tries one candidate, which is either saved or rejected, so the counter is the
    // complement of the row count.
    EXPECT_EQ(serviceFactorCount, 1 - rows);
    EXPECT_EQ(driveRBushingCount + driveNBushingCount + bothBushingsCount, 0);
  }
}

// --- standard-choice passes -------------------------------------------------------------------

TEST_F(FrictionPasses, HighSideThenLowSide) {
  FixtureEngine<Dravik> engine;
  const auto& data = *engine.catalogueOverride;
  const std::vector<double> driverGrooves{2, 3, 3, 4};
  const std::vector<double> drivenGrooves{2, 3, 3, 3};
  struct Case {
    int driverLow, driverHigh, drivenLow, drivenHigh;
    std::vector<double> counts;  // belt counts of the saved rows, in order
  };
  const Case cases[] = {
      {-1, 1, -1, 3, {3}},   // no low side: the under-belting pass returns at once
      {0, 1, 0, 3, {3, 2}},  // high side, then the under-belted count
      {0, -1, 0, -1, {2}},   // no high side: straight to the low side
  };
  for (const Case& c : cases) {
    engine.results.clear();
    BeltDriveXY drive = makeDrive(100, 125, 500);
    ResultTask task = taskFor(drive);
    drive.belt.ratedPower = 2;
    engine.microOptimization(driverGrooves, drivenGrooves, c.driverLow, c.driverHigh, c.drivenLow,
                             c.drivenHigh, task, drive, data, 1, 2, BeltDriveType::stNaClassicalA,
                             false);
    std::vector<double> counts;
    for (const SolutionData& row : engine.results) counts.push_back(row.beltCountAndWidth.item1);
    EXPECT_EQ(counts, c.counts);
  }
}

// Two rows mean that both the 3-groove high side and the 2-groove low side were saved. The width
// limit is inclusive, since a 50 mm face passes a limit of 50, and it applies to each side
// separately, so a limit of 40 drops only the wider one.
TEST_F(FrictionPasses, ShaftAndFaceWidthChecks) {
  FixtureEngine<Dravik> engine;
  const auto& data = *engine.catalogueOverride;
  const std::vector<double> driverGrooves{2, 3, 3, 4};
  const std::vector<double> drivenGrooves{2, 3, 3, 3};
  struct Case {
    const char* shaft;  // driver shaft size, metric
    double maxWidth;    // driver face width limit
    std::size_t rows;
  };
  const Case cases[] = {
      {"-1", 0, 2},   // no shaft given, no limit
      {"25", 0, 2},   // 25 mm lies within the 14-42 mm bores
      {"45", 0, 0},   // too large: the high side ends after a low side that also stops
      {"-1", 40, 1},  // 50 mm face above the 40 mm limit: only the 2-groove 35 mm face passes
      {"-1", 50, 2},
  };
  for (const Case& c : cases) {
    engine.results.clear();
    resetRejectionCounters();
    BeltDriveXY drive = makeDrive(100, 125, 500);
    drive.pulleys[0].shaftSize = c.shaft;
    drive.pulleys[0].maxWidth = c.maxWidth;
    ResultTask task = taskFor(drive);
    drive.belt.ratedPower = 2;
    engine.microOptimization(driverGrooves, drivenGrooves, 0, 1, 0, 3, task, drive, data, 1, 2,
                             BeltDriveType::stNaClassicalA, false);
    EXPECT_EQ(engine.results.size(), c.rows) << c.shaft << " " << c.maxWidth;
    // A bore or face that does not fit drops the row silently: these checks raise no rejection
    // counter, so the totals do not explain a missing row.
    EXPECT_EQ(totalRejectedCount, 0);
  }
}

// --- lookups and small rules ----------------------------------------------------------------

TEST_F(FrictionPasses, DiameterIndexLookups) {
  FixtureEngine<Dravik> engine;
  const auto& data = *engine.catalogueOverride;
  const BeltDriveType& a = BeltDriveType::stNaClassicalA;  // rows 80, 100, 125, 125.6
  BeltDriveXY design = makeDrive(100, 125, 500);
  BeltDriveXY existing = makeDrive(100, 125, 500);
  existing.solutionType = TSolutionType::stSpecific;
  struct Case {
    const BeltDriveXY* drive;
    double min, max;
    int first, last;
  };
  const Case cases[] = {
      {&design, 0, 0, 0, 3},
      {&design, 100, 125, 1, 2},
      {&design, 81, 1000, 1, 3},
      {&design, 0, 79, 0, -1},
      {&design, 200, 0, 4, 3},
      {&existing, 100.6, 100.6, 1, 1},
      {&existing, 101, 101, 0, 0},
      {&existing, 125.3, 125.3, 2, 3},
      // A bound that is not a number admits no V-belt row (the synchronous lines admit all).
      {&design, kNaN, kNaN, 4, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.getMinStdDiameterIndex(data, a, *c.drive, c.min), c.first) << c.min;
    EXPECT_EQ(engine.getMaxStdDiameterIndex(data, a, *c.drive, c.max), c.last) << c.max;
  }
  FixtureEngine<Ostrel> ribbed;  // effective diameters 50, 100
  // The bound 60 lies between the two rows, so as a minimum it moves up to index 1 and as a
  // maximum down to index 0.
  EXPECT_EQ(ribbed.getMinStdDiameterIndex(data, BeltDriveType::stNaOstrelPJ, design, 60), 1);
  EXPECT_EQ(ribbed.getMaxStdDiameterIndex(data, BeltDriveType::stNaOstrelPJ, design, 60), 0);
}

// The expected diameter comes from the same table function the engine can use, so this checks
// which selector each section maps to and not the table values themselves.
TEST_F(FrictionPasses, MotorStandardMinimumBySection) {
  struct Case {
    const BeltDriveType* type;
    int selector;
  };
  const Case cases[] = {{&BeltDriveType::stNaClassicalA, 3}, {&BeltDriveType::stNaWedgeZ, 1},
                        {&BeltDriveType::stNaKaldrenB, 3},   {&BeltDriveType::stNaKaldren5VF, 2},
                        {&BeltDriveType::stNaWedge3V, 2},    {&BeltDriveType::stNaWedgeQzt5V, 2}};
  for (const Case& c : cases) {
    BeltDriveXY drive = makeDrive(100, 200, 500, 1450, 7.5);
    drive.isElectricMotorStandard = true;
    Dravik::_instance().setMinDiameter(*c.type, drive);
    EXPECT_EQ(drive.pulleys[0].minDiameter, BeltDriveUtils::getNema(c.selector, 1450, 7.5))
        << c.type->code;
  }
  BeltDriveXY drive = makeDrive(100, 200, 500, 1450, 7.5);
  drive.isElectricMotorStandard = true;
  Ostrel::_instance().setMinDiameter(drive);
  EXPECT_EQ(drive.pulleys[0].minDiameter, BeltDriveUtils::getEUMotorStandard(1450, 7.5));
  // Two conditions must hold before the minimum is set: the motor standard is requested and the
  // drive is not a specific existing one. Each round breaks one of them, and the minimum must keep
  // its initial 0.
  for (bool flag : {false, true}) {
    BeltDriveXY unchanged = makeDrive(100, 200, 500, 1450, 7.5);
    unchanged.isElectricMotorStandard = flag;
    if (flag) unchanged.solutionType = TSolutionType::stSpecific;
    Dravik::_instance().setMinDiameter(BeltDriveType::stNaClassicalA, unchanged);
    Ostrel::_instance().setMinDiameter(unchanged);
    EXPECT_EQ(unchanged.pulleys[0].minDiameter, 0);
  }
}

// Notched sections, those with an X, turn "V" into "VX" and add "Drenwick". "Kaldren" stands
// directly after the V part, so it comes before "Drenwick" or "Korvik" when both apply. The QZT
// wedge takes a name of its own without the usual prefix.
TEST_F(FrictionPasses, LineNames) {
  const std::pair<const BeltDriveType*, const char*> cases[] = {
      {&BeltDriveType::stNaClassicalA, "ardix V"},
      {&BeltDriveType::stNaClassicalBX, "ardix VX Drenwick"},
      {&BeltDriveType::stNaWedgeZ, ""},
      {&BeltDriveType::stNaWedge5VX, "ardix VX Drenwick"},
      {&BeltDriveType::stNaKaldren8V, "ardix V Kaldren"},
      {&BeltDriveType::stNaKaldrenCX, "ardix VX Kaldren Drenwick"},
      {&BeltDriveType::stNaKaldren3VX, "ardix VX Kaldren Drenwick"},
      {&BeltDriveType::stNaKaldren8VF, "ardix V Kaldren Korvik"},
      {&BeltDriveType::stNaOlvendSPC, "ardix V"},
      {&BeltDriveType::stNaOlvendXPZ, "ardix VX Drenwick"},
      {&BeltDriveType::stNaWedgeQzt8V, "Wedge QZT"},
      {&BeltDriveType::stDravikA, ""},
  };
  for (const auto& [type, name] : cases) EXPECT_EQ(Dravik::getBeltTypeName(*type), name);
}

// The price per belt is first chosen by count and then multiplied by it. The entry for 5 costs 80
// a belt, giving 5 x 80 = 400, and the same entry serves 6 belts as 6 x 80 = 480. One length can
// span several catalogue rows, so a search must not stop at the first row that has the right
// length.
TEST_F(FrictionPasses, IndustryStandardCountsChoosePriceAndSap) {
  const auto data = fixtureCatalogue();
  const BeltDriveType& banded = BeltDriveType::stNaKaldrenB;
  struct Case {
    int count;
    double cost;
    const char* sap;
  };
  const Case bandCases[] = {
      {2, 60, "K2"},
      {4, 240, "K4"},
      {5, 400, "K5"},  // 5 only in the second row of the length
      {6, 480, "K5"},  // a single-entry row prices any count
  };
  for (const Case& c : bandCases) {
    EXPECT_EQ(DravikData::getCosts(banded, c.count, *data, 1569.7), c.cost) << c.count;
    EXPECT_EQ(DravikData::getBeltSAPNumber(banded, c.count, *data, 1569.7), c.sap) << c.count;
  }
  // A single entry is the price of one belt whatever the count.
  EXPECT_EQ(DravikData::getCosts(BeltDriveType::stNaClassicalA, 3, *data, 795), 3 * 9.5);
  // Ribbed belts need an exact rib count: 5 lies between two stocked counts and still returns the
  // "-" marker, with no fallback to a neighbour.
  const std::pair<int, const char*> ribCases[] = {{4, "J4"}, {6, "J6"}, {5, "-"}, {0, "-"}};
  for (const auto& [ribs, sap] : ribCases) {
    EXPECT_EQ(OstrelData::getBeltSAPNumber(BeltDriveType::stNaOstrelPJ, ribs, *data, 1905), sap);
  }
}

// --- result rows --------------------------------------------------------------------------------

struct RowSetup {
  double speedRatio = 2;
  double beltSpeed = 10;    // m/s
  double actualBelow = -1;  // required factor minus the actual one
  const char* driverFit = "1610";
  bool motorStandard = true;
};

// Calls the row writer directly, without a pass before it, so the fits, costs, belt count and
// rating that a pass would have filled in are set by hand. The row is returned by value because
// the engine that owns the list ends with this function; at() throws if nothing was saved.
SolutionData savedRow(const RowSetup& setup) {
  FixtureEngine<Dravik> engine;
  BeltDriveXY drive = makeDrive(100, 200, 500);
  drive.isElectricMotorStandard = setup.motorStandard;
  drive.pulleys[1].speedRatio = setup.speedRatio;
  drive.pulleys[0].fit = setup.driverFit;
  drive.pulleys[1].fit = "2012";
  drive.pulleys[0].pCosts = drive.pulleys[1].pCosts = drive.belt.cost = 10;
  drive.belt.speed = setup.beltSpeed;
  drive.belt.beltCount = 2;
  drive.belt.ratedPower = 2.4;  // actual factor 2 x 2.4 / 4 = 1.2
  // A positive difference puts the required factor above the actual 1.2. A shortfall of 0.02 gives
  // 1.22 and brings the under-belting warning, 0.005 stays within tolerance, and the default -1
  // asks for only 0.2.
  engine.requiredServiceFactor = 1.2 + setup.actualBelow;
  ResultTask task = taskFor(drive);
  engine.saveResult(task, drive, BeltDriveType::stNaClassicalA);
  return engine.results.at(0);
}

// Every warning is expected to end in a newline. Text after the last newline is dropped, so a
// warning without one would be missing from the result and fail the comparison.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// Whole lists are compared, so order and repeats count as well as presence. The speed warning has
// two separate triggers: 34 m/s exceeds both limits and prints it twice, 33 m/s exceeds only the
// 30 m/s one and prints it once. A ratio of exactly 1 is not a speed-up.
TEST_F(FrictionPasses, WarningLines) {
  const std::string speedUp = "Speed-up drive!";
  const std::string bore = "# MPB or SLB sprockets have to be bored for shaft or bushing!";
  const std::string under = "Under belting solution!";
  const std::string hub = "Ensure Driver and Driven bearings can handle hub load!";
  const std::string fsb =
      "Shaft used in conjunction with finished bores should use ANSI h6 tolerance to achieve the "
      "recommended ANSI class LC2 fit!";
  const std::string fast =
      "Special material/balancing is required due to high belt speed! Please contact your "
      "sprocket/pulley supplier or Velmora technical representative";
  const std::string shafts = "Check shaft lengths!";
  const std::string aligned = "Drive must be properly aligned to give intended service life!";
  struct Case {
    RowSetup setup;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{}, {shafts, aligned}},
      {{.speedRatio = 0.999}, {speedUp, shafts, aligned}},
      {{.speedRatio = 1}, {shafts, aligned}},
      {{.beltSpeed = 34}, {shafts, aligned, fast, fast}},  // above 33 and the 30 m/s maximum
      {{.beltSpeed = 33}, {shafts, aligned, fast}},
      {{.actualBelow = 0.02}, {shafts, under, aligned}},
      {{.actualBelow = 0.005}, {shafts, aligned}},
      {{.driverFit = "SLB"}, {bore, shafts, aligned}},
      {{.driverFit = "FSB"}, {shafts, aligned, fsb}},
      {{.motorStandard = false}, {shafts, hub, aligned}},
  };
  for (const Case& c : cases) {
    const SolutionData row = savedRow(c.setup);
    EXPECT_EQ(lines(row.warnings), c.expected) << row.warnings;
  }
}

TEST_F(FrictionPasses, RowFieldsOfAFrictionRow) {
  const SolutionData row = savedRow({});
  EXPECT_EQ(row.noiseLevel, -1);
  EXPECT_FALSE(row.isReducedLife);
  // The extra parentheses keep the commas in the template arguments and braces from being read as
  // macro argument separators.
  EXPECT_EQ(row.flangedPulleys, (Tuple2<bool, bool>{false, false}));
  EXPECT_FALSE(row.pitchDiameters.has_value());
  EXPECT_EQ(row.actualServiceFactor, 1.2);
  EXPECT_EQ(row.driveCost, 30);
  EXPECT_EQ(row.beltSpeed, 1968.5);  // 10 m/s in ft/min, to 0.1
  EXPECT_EQ(row.pulleyWidths.item1, 0);
  EXPECT_EQ(row.beltCountAndWidth, (Tuple2<double, double>{2, 13}));
  // The extent is the 500 centre distance plus both radii, 50 + 100, which gives 650 before the
  // differential is added.
  EXPECT_EQ(row.overallLength, 656.6);  // extent 650 plus the 6.6 mm differential
}

// V-belts put the count first and ribbed belts put it last. The catalogue name is "A46" in all
// cases, yet the non-stock 1300 mm belt reads "A50", so there the number is worked out from the
// length. Ribbed belts use tenths of an inch even for stock lengths: 1905 / 25.4 = 75.0 in gives
// 750, and 1000 / 25.4 = 39.37 in rounds to 394.
TEST_F(FrictionPasses, BeltDesignations) {
  struct Case {
    bool ribbed;
    double length, count;
    bool stock;
    const char* expected;
  };
  const Case cases[] = {
      {false, 1201.4, 3, true, "3 - A46"},
      {false, 1300, 3, false, "3 - A50"},
      {true, 1905, 6, true, "750 J 6"},
      {true, 1000, 4, false, "394 J 4"},
  };
  for (const Case& c : cases) {
    BeltDriveXY drive = makeDrive(100, 200, 500);
    drive.belt.length = c.length;
    drive.belt.beltCount = c.count;
    drive.belt.isStandardLength = c.stock;
    drive.belt.catalogueName = "A46";
    drive.belt.ratedPower = 1;
    ResultTask task = taskFor(drive);
    std::string designation;
    if (c.ribbed) {
      FixtureEngine<Ostrel> engine;
      engine.saveResult(task, drive, BeltDriveType::stNaOstrelPJ);
      designation = engine.results.at(0).beltPartNumber;
    } else {
      FixtureEngine<Dravik> engine;
      engine.saveResult(task, drive, BeltDriveType::stNaClassicalA);
      designation = engine.results.at(0).beltPartNumber;
    }
    EXPECT_EQ(designation, c.expected);
  }
}

}  // namespace
}  // namespace quorvane
