/*
 * Exercises an editing session for an existing two-pulley drive, from set-up through edits to
 * calculation. A session is created for one belt type, then changed either by single setters or by
 * one form that applies a whole set of inputs, and the tests read the result from the session's
 * public drive. Calculation runs on that drive either in one call or as prepare, run and finish,
 * and both routes must leave the session in the same state. Pulleys hold their origin, service
 * factor, span, arc and tensioner through shared pointers, so many checks compare pointers to tell
 * a record that was kept from one that was replaced. Catalogues are loaded before each test body,
 * ahead of the sessions it creates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/calculation/rejection_counters.h"
#include "quorvane_belt_data/calculation/result_table_generator.h"
#include "quorvane_belt_data/calculation/run_context.h"
#include "quorvane_belt_data/calculation/solution_data.h"
#include "support/belt_type_names.h"
#include "support/edited_catalogues.h"
#include "support/float_values.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

using test_values::kPi;

// Measures between the two origins instead of reading one x, because either pulley may be the one
// that moved. Both pulleys must exist and have an origin, since the pointers are dereferenced
// unchecked.
double centreDistance(const BeltDriveXY& drive) {
  const Point& a = *drive.pulleys[0].origin;
  const Point& b = *drive.pulleys[1].origin;
  return std::hypot(b.x - a.x, b.y - a.y);
}

// A session set up for an existing drive of one type.
BeltDataManager existingSession(const BeltDriveType& type) {
  // The manager starts from an empty drive and config; the type and the solution type only arrive
  // with the initBeltDrive call, which the getters and edits in these tests build on.
  BeltDataManager m(BeltDriveXY{}, InputConfig{});
  m.initBeltDrive({.beltDriveTypeList = std::make_shared<TypeList>(TypeList{type}),
                   .solutionType = TSolutionType::stSpecific});
  return m;
}

// Baseline form that tests copy and then override field by field. The diameters give a ratio of
// exactly 2, and the two service factors differ so that swapping them would show. For a
// synchronous type the two diameter fields are read as tooth counts, so tests of such types
// replace them.
ExistingDriveInputs existingInputs() {
  return ExistingDriveInputs{
      .widthGroove = "Standard",
      .dimensionKey = "centerDistance",
      .dimensionValue = "650",
      .clockwise = false,
      .drivenAdjustable = true,
      .flanged = true,
      .drivenDiameter = 224,
      .driverDiameter = 112,
      .energyCost = 0.2,
      .hoursPerWeek = 40,
      .power = 11,
      .syncServiceFactor = 1.9,
      .vBeltServiceFactor = 1.4,
      .weeksPerYear = 48,
  };
}

class DriveEditsTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::loadSampleCatalogues(); }
  RunContext context;
};

TEST_F(DriveEditsTest, ExistingDriveStartsFrom200AndTheDrivenPulleyAdjustable) {
  const BeltDataManager v = existingSession(BDT::stNaClassicalB);
  EXPECT_EQ(v.beltDrive.solutionType, TSolutionType::stSpecific);
  EXPECT_DOUBLE_EQ(v.beltDrive.pulleys[0].diameter, 200);
  EXPECT_DOUBLE_EQ(v.beltDrive.pulleys[1].diameter, 200);
  EXPECT_EQ(v.beltDrive.belt.adjustableIndex, 1);
  EXPECT_EQ(v.beltDrive.pulleys[1].origin->x, 800);

  // A synchronous existing drive reads the 200 as a tooth count.
  const BeltDataManager s = existingSession(BDT::stNaTalvyn8M);
  // 200 teeth at 8 mm pitch make a circumference of 1600 mm, so the diameter is 1600 / pi, about
  // 509.3 mm.
  EXPECT_NEAR(s.beltDrive.pulleys[0].diameter, 200 * 8 / kPi, 1e-6);
}

TEST_F(DriveEditsTest, DiameterEditReachesOnlyTheChosenPulley) {
  // Both directions are run because an edit that ignored the flag would still pass for one of
  // them.
  for (bool isDriver : {true, false}) {
    BeltDataManager m = existingSession(BDT::stNaTalvyn8M);
    // Both diameters are read before the edit, so the pulley that was not chosen is compared with
    // its own earlier value. The chosen one becomes 40 * 8 / pi, about 101.86 mm.
    const double driver = m.beltDrive.pulleys[0].diameter;
    const double driven = m.beltDrive.pulleys[1].diameter;
    m.setDriveDiameterTeeth(isDriver, 40);
    const double expected = 40 * 8 / kPi;
    EXPECT_NEAR(m.beltDrive.pulleys[0].diameter, isDriver ? expected : driver, 1e-6) << isDriver;
    EXPECT_NEAR(m.beltDrive.pulleys[1].diameter, isDriver ? driven : expected, 1e-6) << isDriver;
  }
}

TEST_F(DriveEditsTest, CentreDistanceEditAtTheCurrentPlaceLeavesTheDriveAlone) {
  BeltDataManager m = existingSession(BDT::stNaClassicalB);
  // Keeps a second owner of the point, not a copy of its coordinates. The old point therefore
  // stays alive, and a newly allocated one cannot reuse its address and pass the pointer
  // comparison by chance.
  const auto origin = m.beltDrive.pulleys[1].origin;
  const double length = m.beltDrive.belt.length;
  m.updatePulleyCenterDistance(origin->x);
  EXPECT_EQ(m.beltDrive.pulleys[1].origin, origin);  // not even a new point

  // A real change, from 800 to 600, moves the driven pulley along the x axis. With equal pulleys
  // each of the two strands loses 200 mm, so the belt must come out shorter.
  m.updatePulleyCenterDistance(600);
  EXPECT_EQ(m.beltDrive.pulleys[1].origin->x, 600);
  EXPECT_EQ(m.beltDrive.pulleys[1].origin->y, 0);
  EXPECT_LT(m.beltDrive.belt.length, length);
}

TEST_F(DriveEditsTest, SpeedWidthLengthAndAdjustableEdits) {
  BeltDataManager m = existingSession(BDT::stNaTalvyn8M);
  // The teeth are set before the speed, so the driven speed follows from the new ratio: 1450 * 30
  // / 60 = 725.
  m.setDriveDiameterTeeth(true, 30);
  m.setDriveDiameterTeeth(false, 60);
  m.setDriveRSpeed(1450);
  EXPECT_EQ(m.beltDrive.pulleys[0].speed, 1450);
  EXPECT_NEAR(m.beltDrive.pulleys[1].speed, 725, 1e-6);

  // The same setter takes a keyword or a number as text. A keyword selects a belt type, while a
  // number selects the manual type and becomes the width.
  m.setBeltWidthGroove("Optimal");
  EXPECT_EQ(m.beltDrive.belt.beltType, TBeltType::btOptimal);
  m.setBeltWidthGroove("30");
  EXPECT_EQ(m.beltDrive.belt.beltType, TBeltType::btManual);
  EXPECT_EQ(m.beltDrive.belt.width, 30);

  // For this metric section the text is taken as millimetres. The two pulleys use up 360 mm of
  // belt at half a turn each, so the centres must close from 800 to roughly 418 mm to reach 1200.
  m.setBeltLength("1200");
  EXPECT_NEAR(m.beltDrive.belt.length, 1200, 0.01);

  m.setAdjustablePulley(0);
  EXPECT_EQ(m.beltDrive.belt.adjustableIndex, 0);
  // Only indices 0 and 1 exist in a two-pulley drive; the first index past the end must throw
  // instead of reaching beyond the vector.
  EXPECT_THROW(m.setAdjustablePulley(2), std::out_of_range);
  EXPECT_THROW(m.getDriveDiameterList(2), std::out_of_range);

  const std::vector<std::string> widths = m.getBeltWidthGrooveList();
  // Asserted, not expected, because the next lines index the first two entries and would read out
  // of bounds on a shorter list.
  ASSERT_GE(widths.size(), 2u);
  EXPECT_EQ(widths[0], "Standard");
  EXPECT_EQ(widths[1], "Optimal");
  EXPECT_FALSE(m.getBeltLengthList().empty());
}

TEST_F(DriveEditsTest, DiameterChoicesAreListedOnce) {
  test_support::TempDir dir;
  test_support::loadEditedCatalogues(dir, [](FileType type, nlohmann::json& source) {
    // The callback is handed sources of different file types, and only this one is altered here.
    if (type != FileType::talvyn) return;
    auto& rows = source.at("RECOMMENDEDPULLEYDIAMETERS");
    // The doubled rows go into a separate array, because appending to the array being iterated
    // would invalidate the loop's iterators.
    nlohmann::json repeated = nlohmann::json::array();
    for (const auto& row : rows) {
      repeated.push_back(row);
      // Only rows of section 8M are doubled. The default of an empty string lets a row without a
      // section pass through instead of raising an error.
      if (row.value("Section", "") == "8M") repeated.push_back(row);  // every row twice
    }
    // The name is a reference into the source document, so this assignment is what puts the
    // doubled rows into the catalogue.
    rows = repeated;
  });
  BeltDataManager m = existingSession(BDT::stNaTalvyn8M);
  for (int index : {0, 1}) {
    const std::vector<std::string> list = m.getDriveDiameterList(index);
    EXPECT_FALSE(list.empty());
    // A set drops repeats, so equal sizes prove that no diameter is listed twice.
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size());
    // Entries are compared as numbers, since as text \"100\" would sort before \"90\". The strict
    // comparison also rejects two spellings of one value.
    for (std::size_t i = 1; i < list.size(); ++i) {
      EXPECT_LT(std::stod(list[i - 1]), std::stod(list[i]));  // order kept: ascending
    }
  }
}

TEST_F(DriveEditsTest, ExistingDriveSetUpTakesTheWholeForm) {
  BeltDataManager m = existingSession(BDT::stNaClassicalB);
  const BeltDriveXY& drive = m.getBeltDriveData(existingInputs());
  // The call returns a reference to the session's own drive, so later edits of the session show
  // through it.
  EXPECT_EQ(&drive, &m.beltDrive);
  EXPECT_EQ(drive.energyCost, 0.2);
  EXPECT_EQ(drive.hoursPerWeek, 40);
  EXPECT_EQ(drive.weeksPerYear, 48);
  // Compares pointers, not values: each pulley needs its own service factor record even though
  // both hold the same numbers, or a write through one pulley would change the other.
  EXPECT_NE(drive.pulleys[0].serviceFactor, drive.pulleys[1].serviceFactor);
  for (const PulleyXY& p : drive.pulleys) {
    EXPECT_TRUE(p.flanged);
    EXPECT_EQ(p.directionType, TDDirectionType::dtAntiClockwise);
    EXPECT_EQ(p.power, 11);
    // The record's x carries the V-belt factor and y the synchronous one, whichever type the drive
    // has.
    EXPECT_EQ(p.serviceFactor->x, 1.4);
    EXPECT_EQ(p.serviceFactor->y, 1.9);
  }
  EXPECT_DOUBLE_EQ(drive.pulleys[0].diameter, 112);
  EXPECT_DOUBLE_EQ(drive.pulleys[1].diameter, 224);
  // The driven pulley is twice the driver's size, 224 against 112, so it turns at half the speed.
  EXPECT_NEAR(drive.pulleys[1].speed, drive.pulleys[0].speed / 2, 1e-6);
  EXPECT_EQ(drive.belt.beltType, TBeltType::btStandard);
  EXPECT_EQ(drive.belt.adjustableIndex, 1);
  EXPECT_EQ(drive.pulleys[1].origin->x, 650);
  EXPECT_EQ(drive.pulleys[1].origin->y, 0);
}

TEST_F(DriveEditsTest, ExistingDriveSetUpEndsAtTheEnteredCentreDistance) {
  struct Case {
    const char* value;
    bool drivenAdjustable;
    double distance;
  };
  const std::vector<Case> cases{
      {"650", true, 650},
      {"abc", true, 0},  // not a number: the driven pulley moves to (0, 0)
      {"NaN", true, 0},
      {"650", false, 650},  // the driver moves and the drive still ends 650 mm apart
      {"1234.5", false, 1234.5},
  };
  for (const Case& c : cases) {
    BeltDataManager m = existingSession(BDT::stNaClassicalB);
    // Starting at 900 separates the two outcomes: an adjustable driven pulley must leave 900 for
    // the entered distance, while a fixed one must still be there and the driver has to come to
    // 650 mm from it.
    m.updatePulleyCenterDistance(900);  // the driven pulley away from its start
    ExistingDriveInputs in = existingInputs();
    in.dimensionValue = c.value;
    in.drivenAdjustable = c.drivenAdjustable;
    const BeltDriveXY& drive = m.getBeltDriveData(in);
    EXPECT_NEAR(centreDistance(drive), c.distance, 1e-9) << c.value;
    EXPECT_EQ(drive.belt.adjustableIndex, c.drivenAdjustable ? 1 : 0) << c.value;
    if (c.drivenAdjustable) {
      // The entered distance equals the driven pulley's x only because the driver stays at the
      // origin in this branch.
      EXPECT_EQ(drive.pulleys[1].origin->x, c.distance) << c.value;
      EXPECT_EQ(drive.pulleys[0].origin->x, 0) << c.value;
    } else {
      EXPECT_EQ(drive.pulleys[1].origin->x, 900) << c.value;  // the fixed pulley stays
    }
  }
}

TEST_F(DriveEditsTest, ExistingDriveSetUpByBeltLength) {
  for (bool drivenAdjustable : {true, false}) {
    BeltDataManager m = existingSession(BDT::stNaTalvyn8M);
    ExistingDriveInputs in = existingInputs();
    in.widthGroove = "20";
    in.dimensionKey = "beltLength";
    in.dimensionValue = "1200";
    in.drivenAdjustable = drivenAdjustable;
    // Tooth counts, not millimetres, for this synchronous section: 30 teeth give 240 / pi, about
    // 76.4 mm.
    in.driverDiameter = 30;
    in.drivenDiameter = 60;
    const BeltDriveXY& drive = m.getBeltDriveData(in);
    EXPECT_NEAR(drive.belt.length, 1200, 0.01) << drivenAdjustable;
    EXPECT_EQ(drive.belt.width, 20);
    EXPECT_EQ(drive.belt.beltType, TBeltType::btManual);
    EXPECT_NEAR(drive.pulleys[0].diameter, 30 * 8 / kPi, 1e-6);
    EXPECT_EQ(drive.belt.adjustableIndex, drivenAdjustable ? 1 : 0);
    // Only the adjustable pulley moved.
    EXPECT_EQ(drive.pulleys[drivenAdjustable ? 0 : 1].origin->x, drivenAdjustable ? 0 : 800);
  }
}

// Pulleys whose diameters add up to more than the default 800 mm overlap where the set-up puts
// them: the length search gave up at once and the drive stayed where it was.
TEST_F(DriveEditsTest, LargePulleysReachTheEnteredBeltLength) {
  struct Case {
    BeltDriveType type;
    double driver, driven;
    const char* length;  // as listed: inches for these sections
    bool drivenAdjustable;
  };
  const std::vector<Case> cases{
      {BDT::stNaWedge5V, 500, 1110, "258.88", true},
      {BDT::stNaWedge5V, 500, 1110, "258.88", false},
      {BDT::stNaClassicalD, 335, 1500, "315.30", true},
  };
  // At 500 and 1110 the radii add up to 805 mm, and at 335 and 1500 to 917.5 mm, both more than
  // the 800 mm start. The search therefore has to separate the pulleys before it can match a
  // length.
  for (const Case& c : cases) {
    BeltDataManager m = existingSession(c.type);
    ExistingDriveInputs in = existingInputs();
    in.widthGroove = "2";
    in.dimensionKey = "beltLength";
    in.dimensionValue = c.length;
    in.drivenAdjustable = c.drivenAdjustable;
    in.driverDiameter = c.driver;
    in.drivenDiameter = c.driven;
    const BeltDriveXY& drive = m.getBeltDriveData(in);
    // The listed length is in inches and the drive keeps millimetres, so 258.88 becomes 6575.552.
    EXPECT_NEAR(drive.belt.length, std::stod(c.length) * 25.4, 0.01) << c.type.name();
    // The belt length alone would not rule out an overlap, so the centres must also be farther
    // apart than the sum of the radii.
    EXPECT_GT(centreDistance(drive), (c.driver + c.driven) / 2) << c.type.name();
    EXPECT_EQ(drive.belt.adjustableIndex, c.drivenAdjustable ? 1 : 0) << c.type.name();
  }
  // The single length edit of the form alike.
  BeltDataManager m = existingSession(BDT::stNaWedge5V);
  m.setDriveDiameterTeeth(true, 500);
  m.setDriveDiameterTeeth(false, 1110);
  // An overlapping drive carries length 0. Asserting it proves that the edit below starts from the
  // colliding state, which is the case under test.
  ASSERT_EQ(m.beltDrive.belt.length, 0);  // overlapping at 800 mm
  m.setBeltLength("258.88");
  EXPECT_NEAR(m.beltDrive.belt.length, 258.88 * 25.4, 0.01);
}

TEST_F(DriveEditsTest, ExistingCollectionStartsFromFixedTravels) {
  // A type of no line runs no engine, so the 65 mm travels stay on the generator's belt.
  BeltDataManager m = existingSession(BDT::stNaClassicalB);
  // Travels that differ from 65 and from each other, so a value left over from the session can be
  // told from one the calculation sets.
  m.beltDrive.belt.upperLimit = 10;
  m.beltDrive.belt.lowerLimit = 5;
  m.inputConfig.beltDriveTypeList = std::make_shared<TypeList>(TypeList{BDT::stDravikA});
  m.beltDrive.section = Section{1, 2, 3};
  ResultTableGenerator generator(m.inputConfig, m.beltDrive, context);
  // These counters live outside the generator and survive between runs. Loading them with 4 makes
  // the reset to 0 visible.
  maxBeltSpeedCount = totalRejectedCount = 4;
  EXPECT_TRUE(generator.calculateExistingSolutionResults(false).empty());
  EXPECT_EQ(generator.beltDrive.belt.upperLimit, 65.0);
  EXPECT_EQ(generator.beltDrive.belt.lowerLimit, 65.0);
  ASSERT_TRUE(generator.beltDrive.section.has_value());
  EXPECT_EQ(generator.beltDrive.section->value1, 0);
  EXPECT_EQ(maxBeltSpeedCount, 0);
  EXPECT_EQ(totalRejectedCount, 0);
  // The session's own belt keeps its travels.
  EXPECT_EQ(m.beltDrive.belt.upperLimit, 10);

  // A type of a line takes its line's allowances in place of the 65 mm.
  m.inputConfig.beltDriveTypeList = std::make_shared<TypeList>(TypeList{BDT::stNaClassicalB});
  ResultTableGenerator lined(m.inputConfig, m.beltDrive, context);
  lined.calculateExistingSolutionResults(false);
  EXPECT_NE(lined.beltDrive.belt.upperLimit, 65.0);
}

TEST_F(DriveEditsTest, ExistingCalculationSetsTheServiceFactors) {
  BeltDataManager m = existingSession(BDT::stNaClassicalB);
  ::testing::internal::CaptureStderr();
  // The two factors land in x and y of both pulleys' records. The capture has to be closed by the
  // read on the next line, before another one can be started.
  m.calculateExistingSolutionResults(true, 1.5, 2.0, context);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // prints nothing
  for (const PulleyXY& p : m.beltDrive.pulleys) {
    EXPECT_EQ(p.serviceFactor->x, 1.5);
    EXPECT_EQ(p.serviceFactor->y, 2.0);
  }
}

TEST_F(DriveEditsTest, ExistingCalculationLeavesTheEnginesChangesOnTheSessionPulleys) {
  BeltDataManager m = existingSession(BDT::stNaTalvyn8M);
  ExistingDriveInputs in = existingInputs();
  in.driverDiameter = 30;
  in.drivenDiameter = 60;
  in.dimensionValue = "500";
  m.getBeltDriveData(in);
  // The speed is set separately after the form, which fills in no speed here.
  m.setDriveRSpeed(1750);
  // An empty value beforehand makes sure that a filled one afterwards comes from the calculation.
  ASSERT_EQ(m.beltDrive.pulleys[0].sap, "");
  const double upperLimit = m.beltDrive.belt.upperLimit;
  const std::vector<SolutionData> rows =
      m.calculateExistingSolutionResults(false, 1.4, 1.9, context);
  ASSERT_FALSE(rows.empty());
  // The engine filled the catalogue pulleys it rated: the session shows them.
  EXPECT_NE(m.beltDrive.pulleys[0].sap, "");
  // The pulleys keep what was written last, so it is the last row, not the first, that must agree
  // with the driver.
  EXPECT_EQ(rows.back().sapNumbers.item1, m.beltDrive.pulleys[0].sap);
  // The belt the engines ran with was a copy.
  EXPECT_EQ(m.beltDrive.belt.upperLimit, upperLimit);
}

// The calculation in its three steps: the copies it takes share no record with the session, the
// session stays as it was until the last step, which leaves it as the one-call calculation does,
// its own records holding the engines' values.
TEST_F(DriveEditsTest, ExistingCalculationInStepsLeavesTheSessionAloneUntilItsEnd) {
  // Builds a new session on each call, so the one-call and the stepwise calculation start from
  // equal inputs without sharing any record.
  auto installed = [] {
    BeltDataManager m = existingSession(BDT::stNaTalvyn8M);
    ExistingDriveInputs in = existingInputs();
    in.driverDiameter = 30;
    in.drivenDiameter = 60;
    in.dimensionValue = "500";
    m.getBeltDriveData(in);
    m.setDriveRSpeed(1750);
    return m;
  };
  BeltDataManager direct = installed();
  // Copying the vector copies the pointers and not the records behind them. The copy thus
  // remembers which records the session had before the calculation and still reaches them if the
  // session later swaps them out.
  const std::vector<PulleyXY> directOwn = direct.beltDrive.pulleys;
  const std::vector<SolutionData> directRows =
      direct.calculateExistingSolutionResults(false, 1.4, 1.9, context);
  ASSERT_FALSE(directRows.empty());

  BeltDataManager m = installed();
  const std::vector<PulleyXY> own = m.beltDrive.pulleys;
  BeltDataManager::PreparedExistingSolution prepared = m.prepareExistingSolution(false, 1.4, 1.9);
  ASSERT_EQ(prepared.beltDrive.pulleys.size(), own.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    const PulleyXY& copy = prepared.beltDrive.pulleys[i];
    // A shared record would let the run write into the session behind its back, so every pointer
    // in the prepared copy must differ from the session's.
    EXPECT_NE(copy.origin, own[i].origin);
    EXPECT_NE(copy.serviceFactor, own[i].serviceFactor);
    EXPECT_NE(copy.span, own[i].span);
    EXPECT_NE(copy.arc, own[i].arc);
    EXPECT_NE(copy.tensioner, own[i].tensioner);
    EXPECT_EQ(copy.serviceFactor->x, 1.4);
  }
  // The run is a static call that consumes the prepared data and has no access to the session,
  // whose pulleys must therefore still be unfilled on the next line.
  BeltDataManager::ExistingSolutionRun ended =
      BeltDataManager::runPreparedExistingSolution(std::move(prepared), context);
  EXPECT_EQ(m.beltDrive.pulleys[0].sap, "");
  ASSERT_FALSE(ended.failure);

  const CalculationRun run = m.finishExistingSolution(std::move(ended));
  ASSERT_EQ(run.rows.size(), directRows.size());
  EXPECT_EQ(run.rows.back().sapNumbers.item1, directRows.back().sapNumbers.item1);
  for (std::size_t i = 0; i < own.size(); ++i) {
    const PulleyXY& pulley = m.beltDrive.pulleys[i];
    const PulleyXY& expected = direct.beltDrive.pulleys[i];
    EXPECT_EQ(pulley.sap, expected.sap) << i;
    EXPECT_EQ(pulley.diameter, expected.diameter) << i;
    // A record the engines kept is the session's own, one they replaced is new, as in one call.
    EXPECT_EQ(pulley.origin == own[i].origin, expected.origin == directOwn[i].origin) << i;
    // Each side of these comparisons is a yes or no: was the record kept? The stepwise route must
    // answer as the one-call route does, pulley by pulley, whichever answer that is.
    EXPECT_EQ(pulley.serviceFactor == own[i].serviceFactor,
              expected.serviceFactor == directOwn[i].serviceFactor)
        << i;
    EXPECT_EQ(pulley.span == own[i].span, expected.span == directOwn[i].span) << i;
    EXPECT_EQ(pulley.arc == own[i].arc, expected.arc == directOwn[i].arc) << i;
    EXPECT_EQ(pulley.tensioner == own[i].tensioner, expected.tensioner == directOwn[i].tensioner)
        << i;
    EXPECT_EQ(pulley.origin->x, expected.origin->x) << i;
    EXPECT_EQ(pulley.span->length, expected.span->length) << i;
    // The session's own records hold what the engines last wrote into them.
    EXPECT_EQ(own[i].origin->x, directOwn[i].origin->x) << i;
    EXPECT_EQ(own[i].serviceFactor->y, directOwn[i].serviceFactor->y) << i;
    EXPECT_EQ(own[i].span->length, directOwn[i].span->length) << i;
  }
}

// A calculation that fails still leaves the engines' pulleys in the session, then throws.
TEST_F(DriveEditsTest, AFailedExistingCalculationStillEndsOnTheSession) {
  // This session skips initBeltDrive and so has no belt type to calculate, which makes the run
  // fail.
  BeltDataManager m(BeltDriveXY{}, InputConfig{});
  const std::shared_ptr<Point> origin = m.beltDrive.pulleys[1].origin;
  BeltDataManager::ExistingSolutionRun ended = BeltDataManager::runPreparedExistingSolution(
      m.prepareExistingSolution(false, 1.4, 1.9), context);
  // The run hands its failure back in the result instead of throwing. That leaves the finishing
  // step able to update the session first and raise the error afterwards.
  ASSERT_TRUE(ended.failure);
  EXPECT_THROW(m.finishExistingSolution(std::move(ended)), std::logic_error);
  EXPECT_EQ(m.beltDrive.pulleys[1].origin, origin);
  EXPECT_EQ(m.beltDrive.pulleys[1].serviceFactor->y, 1.9);
}

}  // namespace
}  // namespace quorvane
