#include "quorvel/drive_design/state/drive_design_cubit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/belt_session.h"

namespace quorvel {
namespace {

using SpecKind = DriveSpecTypeForCalculation;

class DriveDesignCubitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cubit.listen(nullptr, [this](const DriveDesignState& s) { emitted.push_back(s); });
  }

  void startNew(const char* dimension, const char* power = "Horsepower") {
    cubit.setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")}, true,
                         dimension, power);
    cubit.initialize(dimension, power);
  }

  void startExisting(DriveDesignType type, BeltDriveType section, const char* dimension) {
    cubit.setDriveDesign(type, {section}, true, dimension, "Horsepower");
    cubit.initialize(dimension, "Horsepower");
  }

  const DriveDesignState& s() const { return cubit.state(); }
  DriveFigures engine() const { return provider.getBeltDrive(); }

  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  mutable QuorvaneBeltDataSdkProvider provider{data};
  DriveDesignCubit cubit{provider};
  std::vector<DriveDesignState> emitted;
};

// Whether a length field's unit switch takes a unit of type `U`.
template <typename U>
concept TakesLengthUnit = requires(DriveDesignCubit& cubit, U unit) {
  cubit.updateSelectedFieldUnit(DriveSpecField::centerDistance, unit);
};

TEST(DriveDesignUnits, ProfileValuesGiveTheUnitMap) {
  const auto metric = profileUnitMap(LengthUnit::millimetre, PowerUnit::kilowatt);
  const auto imperial = profileUnitMap(LengthUnit::inch, PowerUnit::horsepower);
  EXPECT_EQ(metric.load, PowerUnit::kilowatt);
  EXPECT_EQ(imperial.load, PowerUnit::horsepower);
  ASSERT_EQ(metric.lengths.size(), 11u);
  ASSERT_EQ(imperial.lengths.size(), 11u);
  EXPECT_EQ(metric.lengthOf(DriveSpecField::load), std::nullopt);
  for (const auto& [field, unit] : metric.lengths) {
    EXPECT_NE(field, DriveSpecField::load);
    EXPECT_EQ(unit, LengthUnit::millimetre);
    EXPECT_EQ(imperial.lengths.at(field), LengthUnit::inch);
  }
}

TEST(DriveDesignUnits, CalculationKindTextsCompareExactly) {
  struct Case {
    const char* text;
    SpecKind kind;
  };
  for (const Case& c :
       {Case{"actual belt length", SpecKind::actualBeltLength},
        Case{"stock belt length", SpecKind::stockBeltLength},
        Case{"center Distance", SpecKind::centerDistance},
        Case{"Stock belt length", SpecKind::centerDistance}, Case{"", SpecKind::centerDistance}}) {
    EXPECT_EQ(driveSpecTypeFromString(c.text), c.kind) << c.text;
  }
  EXPECT_EQ(driveSpecTypeText(SpecKind::centerDistance), "center Distance");
}

TEST(DriveDesignUnits, ShaftSizeListsHaveTheirDocumentedEntries) {
  const auto& inch = inchShaftSizes();
  ASSERT_EQ(inch.size(), 115u);
  EXPECT_EQ(inch[0], "Unknown");
  EXPECT_EQ(inch[1], "3/8");
  EXPECT_EQ(inch[2], "7/16");
  EXPECT_EQ(inch[3], "1/2");
  EXPECT_EQ(inch[11], "1");
  EXPECT_EQ(inch[12], "1 1/16");
  EXPECT_EQ(inch[13], "1 1/8");
  EXPECT_EQ(inch[107], "7");
  EXPECT_EQ(inch[114], "10");
  EXPECT_EQ(metricShaftSizes().size(), 40u);
  EXPECT_EQ(metricShaftSizes().back(), "150");
}

TEST_F(DriveDesignCubitTest, FirstSetUpOfANewDriveFollowsTheProfileUnits) {
  struct Case {
    const char* dimension;
    double shownCd;
    double engineCdMm;
    double travel;
  };
  for (const Case& c : {Case{"Inches", 30, 762, 65 / 25.4}, Case{"Millimetre", 800, 800, 65}}) {
    cubit.clear();
    startNew(c.dimension);
    EXPECT_DOUBLE_EQ(s().centerDistance, c.shownCd) << c.dimension;
    EXPECT_NEAR(engine().centerDistance, c.engineCdMm, 1e-9) << c.dimension;
    EXPECT_DOUBLE_EQ(s().minCCTravelDistance, c.travel);
    EXPECT_DOUBLE_EQ(s().maxCCTravelDistance, c.travel);
    EXPECT_EQ(s().selectedDriveRShaftSize, "Unknown");
    EXPECT_EQ(s().selectedDriveNShaftSize, "Unknown");
    EXPECT_TRUE(s().figures().present);
    EXPECT_EQ(s().figures(), provider.getBeltDrive());
  }
}

// Each edit of two lengths sets its own two fields, the DriveR side (or the lower travel end)
// from its first value, and no other; a value out of range in the fields' unit refuses the edit
// whole, whichever side it is on.
TEST_F(DriveDesignCubitTest, TwoLengthEditsSetTheirOwnFieldsOrNothing) {
  startNew("Millimetre");
  using Edit = void (DriveDesignCubit::*)(std::optional<double>, std::optional<double>);
  struct Case {
    const char* name;
    Edit edit;
    double DriveDesignState::*first;
    double DriveDesignState::*second;
    double outOfRange;  // mm
  };
  const Case cases[] = {
      {"width", &DriveDesignCubit::updateMaxWidth, &DriveDesignState::maxDriveRWidth,
       &DriveDesignState::maxDriveNWidth, 200000},
      {"diameter", &DriveDesignCubit::updateMaxDiameter, &DriveDesignState::maxDriveRDiameter,
       &DriveDesignState::maxDriveNDiameter, 200000},
      {"travel", &DriveDesignCubit::updateTravelDistance, &DriveDesignState::minCCTravelDistance,
       &DriveDesignState::maxCCTravelDistance, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DriveDesignState before = s();
    (cubit.*c.edit)(41, 42);
    DriveDesignState expected = before;
    expected.*c.first = 41;
    expected.*c.second = 42;
    for (double DriveDesignState::*field :
         {&DriveDesignState::maxDriveRWidth, &DriveDesignState::maxDriveNWidth,
          &DriveDesignState::maxDriveRDiameter, &DriveDesignState::maxDriveNDiameter,
          &DriveDesignState::minCCTravelDistance, &DriveDesignState::maxCCTravelDistance}) {
      EXPECT_EQ(s().*field, expected.*field);
    }
    (cubit.*c.edit)(std::nullopt, 43);
    EXPECT_EQ(s().*c.first, 41);
    EXPECT_EQ(s().*c.second, 43);
    (cubit.*c.edit)(c.outOfRange, 44);
    (cubit.*c.edit)(44, c.outOfRange);
    EXPECT_EQ(s().*c.first, 41);
    EXPECT_EQ(s().*c.second, 43);
  }
}

// The profile's unit texts reach the design at one edge: a text naming no unit of its kind is
// refused, the design takes the default in its place (inches, horsepower; newtons for the
// reports), and the user is told which; a known text says nothing.
TEST_F(DriveDesignCubitTest, AProfileUnitItDoesNotKnowIsRefusedAndTheUserIsTold) {
  struct Case {
    const char *dimension, *power, *force;
    LengthUnit length;
    PowerUnit load;
    std::vector<std::string> named;
  };
  for (const Case& c :
       {Case{"Millimetre", "Kilowatts", "Newton", LengthUnit::millimetre, PowerUnit::kilowatt, {}},
        Case{"Inches", "Horsepower", "Lbs", LengthUnit::inch, PowerUnit::horsepower, {}},
        Case{"Metres", "Kilowatts", "Lbs", LengthUnit::inch, PowerUnit::kilowatt, {"Metres"}},
        Case{"Millimetre", "PS", "Newton", LengthUnit::millimetre, PowerUnit::horsepower, {"PS"}},
        Case{"Millimetre",
             "Kilowatts",
             "Pound",
             LengthUnit::millimetre,
             PowerUnit::kilowatt,
             {"Pound"}},
        Case{"Kilowatts",
             "Inches",
             "newton",
             LengthUnit::inch,
             PowerUnit::horsepower,
             {"Kilowatts", "Inches", "newton"}}}) {
    SCOPED_TRACE(std::string(c.dimension) + " / " + c.power + " / " + c.force);
    for (bool setUpFirst : {true, false}) {
      SCOPED_TRACE(setUpFirst ? "set up, then opened" : "opened first");
      DriveDesignCubit fresh{provider};
      if (setUpFirst) {
        fresh.setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")},
                             true, c.dimension, c.power, c.force);
      }
      fresh.initialize(c.dimension, c.power, c.force);
      if (!setUpFirst) {
        fresh.setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")},
                             true, c.dimension, c.power, c.force);
      }
      const DriveDesignState& state = fresh.state();
      EXPECT_EQ(state.loadUnit(), c.load);
      EXPECT_EQ(state.lengthUnitOf(DriveSpecField::centerDistance), c.length);
      EXPECT_EQ(state.restoreNotice.empty(), c.named.empty()) << state.restoreNotice;
      for (const std::string& text : c.named) {
        EXPECT_NE(state.restoreNotice.find('"' + text + '"'), std::string::npos)
            << state.restoreNotice;
      }
    }
  }
}

TEST_F(DriveDesignCubitTest, UnitChangesConvertValuesAndPartners) {
  startNew("Inches");
  cubit.updateMaxWidth(2, 5);
  cubit.updateSelectedFieldUnit(DriveSpecField::maxDriveNWidth, LengthUnit::millimetre);
  EXPECT_DOUBLE_EQ(s().maxDriveRWidth, 50.8);
  EXPECT_DOUBLE_EQ(s().maxDriveNWidth, 127);
  EXPECT_EQ(s().fieldToUnitMap->lengths.at(DriveSpecField::maxDriveRWidth), LengthUnit::millimetre);
  EXPECT_TRUE(s().updateTextFields);

  cubit.updateSelectedFieldUnit(PowerUnit::kilowatt);
  EXPECT_DOUBLE_EQ(s().engineLoad, 10 / 1.34102);
  cubit.updateSelectedFieldUnit(PowerUnit::horsepower);
  EXPECT_NEAR(s().engineLoad, 10, 1e-12);

  // The unit already set changes no number.
  const double cd = s().centerDistance;
  cubit.updateSelectedFieldUnit(DriveSpecField::centerDistance, LengthUnit::inch);
  EXPECT_EQ(s().centerDistance, cd);
  cubit.updateSelectedFieldUnit(DriveSpecField::centerDistance, LengthUnit::millimetre);
  EXPECT_DOUBLE_EQ(s().centerDistance, 762);

  // A unit of the other kind is no unit of the field: a length unit for the load is refused and
  // nothing changes; a power unit for a length does not compile.
  static_assert(TakesLengthUnit<LengthUnit> && !TakesLengthUnit<PowerUnit>);
  const auto units = s().fieldToUnitMap;
  const double load = s().engineLoad;
  cubit.updateSelectedFieldUnit(DriveSpecField::load, LengthUnit::millimetre);
  EXPECT_EQ(s().fieldToUnitMap, units);
  EXPECT_EQ(s().engineLoad, load);
  EXPECT_DOUBLE_EQ(s().centerDistance, 762);

  cubit.updateDriveShaftSize("1 1/2", true);
  cubit.updateSelectedFieldUnit(DriveSpecField::driveShaftSize, LengthUnit::inch);
  EXPECT_EQ(s().selectedDriveRShaftSize, "Unknown");
  EXPECT_EQ(s().selectedDriveNShaftSize, "Unknown");
  // The engine is not told: the state holds display units only.
  EXPECT_NEAR(engine().centerDistance, 762, 1e-9);
}

TEST_F(DriveDesignCubitTest, CalculationParameterIsMillimetreDecimalText) {
  startNew("Millimetre");
  EXPECT_EQ(cubit.getCalculationParameter(LengthUnit::millimetre),
            (CalculationParameter{"centerDistance", "800.0"}));
  cubit.clear();
  startNew("Inches");
  EXPECT_EQ(cubit.getCalculationParameter(LengthUnit::inch),
            (CalculationParameter{"centerDistance", "762.0"}));
  cubit.updateDriveSpecForCalculation(SpecKind::stockBeltLength);
  EXPECT_EQ(cubit.getCalculationParameter(LengthUnit::inch).key, "stockBeltLength");
  EXPECT_EQ(cubit.getCalculationParameter(LengthUnit::inch).value,
            cubit.getCalculationParameter(LengthUnit::millimetre).value);
}

TEST(DriveDesignNearestStock, TiesGoToTheLaterEntry) {
  struct Case {
    std::optional<double> target;
    std::vector<double> list;
    std::optional<double> expected;
  };
  const std::vector<Case> cases{
      {1010, {}, std::nullopt},         {std::nullopt, {1000, 1020}, std::nullopt},
      {1010, {1000, 1020}, 1020},       {500, {1000, 1020, 1040}, 1000},
      {1033, {1000, 1020, 1040}, 1040}, {5000, {1000, 1020, 1040}, 1040},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DriveDesignCubit::getNearestStockBeltLength(c.target, c.list), c.expected);
  }
}

TEST_F(DriveDesignCubitTest, TypedServiceFactorDerivesItsPartner) {
  startNew("Millimetre");
  struct Case {
    std::optional<double> sync;
    std::optional<double> vBelt;
    double expectedSync;
    double expectedVBelt;
  };
  const std::vector<Case> cases{
      {1.2, std::nullopt, 1.2, 1.0},
      {2.0, std::nullopt, 2.0, 1.5},
      {std::nullopt, 1.2, 1.7, 1.2},
      {std::nullopt, 1.3, 1.8, 1.3},
  };
  for (const auto& c : cases) {
    cubit.updateServiceFactor({.syncValue = c.sync,
                               .vBeltValue = c.vBelt,
                               .isServiceFactorEnabled = std::nullopt,
                               .isServiceFactorChanged = std::nullopt,
                               .isServiceFactorTextEdit = true});
    EXPECT_NEAR(*s().serviceFactorSynchronous, c.expectedSync, 1e-12);
    EXPECT_NEAR(*s().serviceFactorVBelt, c.expectedVBelt, 1e-12);
    EXPECT_TRUE(s().clearServiceFactorDriveType);
    EXPECT_EQ(s().serviceFactorChangedFlag, true);
  }
  // Below 1: an unchanged copy still reaches the listeners.
  for (auto [sync, vBelt] :
       {std::pair<std::optional<double>, std::optional<double>>{0.9, {}}, {std::nullopt, 0.8}}) {
    const auto count = emitted.size();
    cubit.updateServiceFactor({.syncValue = sync,
                               .vBeltValue = vBelt,
                               .isServiceFactorEnabled = std::nullopt,
                               .isServiceFactorChanged = std::nullopt,
                               .isServiceFactorTextEdit = true});
    EXPECT_EQ(emitted.size(), count + 1);
    EXPECT_NEAR(*s().serviceFactorSynchronous, 1.8, 1e-12);
    EXPECT_FALSE(s().clearServiceFactorDriveType);
  }
  // The dialog path takes both as given and never asks for custom values.
  cubit.updateServiceFactor({.syncValue = 2.1,
                             .vBeltValue = 1.6,
                             .isServiceFactorEnabled = true,
                             .isServiceFactorChanged = true,
                             .isServiceFactorTextEdit = false});
  EXPECT_EQ(s().serviceFactorSynchronous, 2.1);
  EXPECT_EQ(s().serviceFactorVBelt, 1.6);
  EXPECT_TRUE(s().isServiceFactorEnabled);
  EXPECT_FALSE(s().clearServiceFactorDriveType);
}

TEST_F(DriveDesignCubitTest, SpeedsAndCentreDistanceOutsideTheirRangeNeverReachTheEngine) {
  startNew("Millimetre");
  const auto before = engine();
  const auto count = emitted.size();
  cubit.updateDriveRRPM(0);
  cubit.updateDriveRRPM(-5);
  cubit.updateDriveRPM(0.0);
  cubit.updateDriveRPM(-875.0);
  cubit.updateCenterDistance(0.0);
  cubit.updateCenterDistance(-1.0);
  EXPECT_EQ(emitted.size(), count);
  EXPECT_EQ(engine().driveNSpeed, before.driveNSpeed);
  EXPECT_EQ(engine().centerDistance, before.centerDistance);
  EXPECT_EQ(s().driveNSpeed, 1750);
  EXPECT_EQ(s().centerDistance, 800);

  cubit.updateDriveRPM(875.0);
  EXPECT_DOUBLE_EQ(engine().driveNSpeed, 875);
  EXPECT_EQ(s().driveNSpeed, 875);
}

TEST_F(DriveDesignCubitTest, CentreDistanceInInchesReachesTheEngineInMillimetres) {
  startNew("Inches");
  cubit.updateCenterDistance(40.0);
  EXPECT_NEAR(engine().centerDistance, 1016, 1e-9);
  EXPECT_EQ(s().centerDistance, 40);
}

TEST_F(DriveDesignCubitTest, EveryEmitNotifiesEvenWithoutChange) {
  startNew("Millimetre");
  const auto count = emitted.size();
  cubit.updateState();
  cubit.updateState();
  EXPECT_EQ(emitted.size(), count + 2);
}

TEST_F(DriveDesignCubitTest, ExistingVBeltFirstSetUpInInches) {
  startExisting(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"),
                "Inches");
  EXPECT_DOUBLE_EQ(s().selectedDriveRDiameterOrTeeth, 7.87);
  EXPECT_DOUBLE_EQ(s().selectedDriveNDiameterOrTeeth, 7.87);
  ASSERT_FALSE(s().beltWidthOrGrooveList.empty());
  EXPECT_EQ(s().selectedBeltWidthOrGroove, s().beltWidthOrGrooveList.front());
  EXPECT_EQ(s().centerDistance, 30);
  EXPECT_TRUE(s().isSetUp());
  EXPECT_NEAR(engine().centerDistance, 762, 0.01);
  EXPECT_NEAR(s().actualBeltLength, engine().beltLength / 25.4, 1e-9);
  // Classical sections list their stock lengths in inches.
  EXPECT_EQ(cubit.isExistingStockBeltLengthInch(), true);
}

TEST_F(DriveDesignCubitTest, DrivenFlangeReachesTheEngineOnEverySetUp) {
  startExisting(DriveDesignType::existingTowPulleySynchronousBelt, testing::section("stNaTalvyn8M"),
                "Millimetre");
  cubit.toggleDrivenFlangedCheckBox();
  EXPECT_TRUE(SessionTesting::driveCopy(provider).pulleys.at(1).flanged);
  // Set up again from the state (the screen reopening): the driven flange must stay.
  cubit.setDriveDesign(DriveDesignType::existingTowPulleySynchronousBelt,
                       {testing::section("stNaTalvyn8M")}, false, "Millimetre", "Horsepower");
  cubit.initialize("Millimetre", "Horsepower");
  EXPECT_TRUE(SessionTesting::driveCopy(provider).pulleys.at(1).flanged);
  EXPECT_FALSE(SessionTesting::driveCopy(provider).pulleys.at(0).flanged);
  cubit.toggleDrivenFlangedCheckBox();
  EXPECT_FALSE(s().isDrivenFlanged);
  EXPECT_FALSE(SessionTesting::driveCopy(provider).pulleys.at(1).flanged);
}

TEST_F(DriveDesignCubitTest, LengthEditsMoveTheDrivenPulleyAndRestoreTheAdjustableOne) {
  startExisting(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"),
                "Millimetre");
  cubit.updateAdjustableDrive("DriveR");
  cubit.updateCenterDistance(900.0);
  EXPECT_EQ(SessionTesting::driveCopy(provider).belt.adjustableIndex, 0);
  EXPECT_EQ(s().adjustableDrive, "DriveR");
  EXPECT_NEAR(engine().centerDistance, 900, 0.01);
  EXPECT_NEAR(s().actualBeltLength, engine().beltLength, 1e-9);
  EXPECT_TRUE(s().updateTextFields);

  // A stock length moves the pulley; the state follows the engine's centre distance.
  ASSERT_GE(s().stockBeltLengthList.size(), 2u);
  const double stock = s().stockBeltLengthList.at(s().stockBeltLengthList.size() / 2);
  cubit.updateStockBeltLength(stock);
  EXPECT_EQ(s().stockBeltLength, stock);
  EXPECT_NEAR(s().actualBeltLength, stock * 25.4, 1e-9);
  EXPECT_NEAR(s().centerDistance, engine().centerDistance, 1e-9);
  EXPECT_TRUE(cubit.isStockLength(LengthUnit::millimetre, s().actualBeltLength));
}

// With a stock length chosen, picking the pulley the drive already has (as a pick and the
// field's focus loss both do) leaves the centre distance where it is: the lengths shown stay the
// chosen stock length, not the few thousandths the belt measures off it.
TEST_F(DriveDesignCubitTest, AChosenStockLengthStaysShownWhenThePulleyIsPickedAgain) {
  struct Case {
    DriveDesignType type;
    BeltDriveType section;
    const char* dimension;
    double actual;  // 4,000 mm in the centre-distance unit
  };
  const Case cases[] = {
      {DriveDesignType::existingTowPulleySynchronousBelt, testing::section("stNaTalvyn8M"),
       "Millimetre", 4000},
      {DriveDesignType::existingTowPulleySynchronousBelt, testing::section("stNaTalvyn8M"),
       "Inches", 4000 / 25.4},
      {DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaOlvendSPA"), "Millimetre",
       4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section.shortName) + " " + c.dimension);
    // A design of its own for each case, as the screen starts one.
    QuorvaneBeltDataSdkProvider own{testing::sampleBeltData()};
    DriveDesignCubit design{own};
    design.setDriveDesign(c.type, {c.section}, true, c.dimension, "Horsepower");
    design.initialize(c.dimension, "Horsepower");
    const DriveDesignState& state = design.state();
    design.updateDriveSpecForCalculation(SpecKind::stockBeltLength);
    design.updateStockBeltLength(4000);
    ASSERT_EQ(state.actualBeltLength, c.actual);
    const double centre = state.centerDistance;
    for (int pick = 0; pick < 2; ++pick) {
      design.updateDriveRDiameterOrTeeth(state.selectedDriveRDiameterOrTeeth);
      EXPECT_EQ(state.centerDistance, centre);
      EXPECT_EQ(state.stockBeltLength, 4000);
      EXPECT_EQ(state.actualBeltLength, c.actual);
      // The belt measures a few thousandths off the stock length.
      EXPECT_NE(own.getBeltDrive().beltLength, 4000);
    }
    // Another pulley moves the drive; the chosen length still shows as it is.
    design.updateDriveRDiameterOrTeeth(state.driveRDiameterOrTeethList.at(3));
    EXPECT_NE(state.centerDistance, centre);
    EXPECT_EQ(state.actualBeltLength, c.actual);
  }
}

TEST_F(DriveDesignCubitTest, StockLengthMembershipToleratesUnitRoundTrips) {
  startExisting(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"),
                "Millimetre");
  ASSERT_FALSE(s().stockBeltLengthList.empty());
  const double inches = s().stockBeltLengthList.front();
  struct Case {
    double mm;
    bool stock;
  };
  // A length typed in mm and converted to inch stock units rarely equals the entry exactly;
  // within the calculation's 0.01 mm band (wider than half of a shown hundredth of a mm) it is
  // the stock length, so a centre distance fitted to a stock length gives that stock length back.
  for (const Case& c : {Case{inches * 25.4, true}, Case{inches / (1 / 25.4), true},
                        Case{inches * 25.4 + 0.009, true}, Case{inches * 25.4 - 0.009, true},
                        Case{inches * 25.4 + 0.0085, true}, Case{inches * 25.4 - 0.0085, true},
                        Case{inches * 25.4 + 0.011, false}, Case{inches * 25.4 - 0.011, false},
                        Case{inches * 25.4 + 0.02, false}}) {
    EXPECT_EQ(cubit.isStockLength(LengthUnit::millimetre, c.mm), c.stock) << c.mm;
  }
  EXPECT_TRUE(cubit.isStockLength(LengthUnit::inch, inches));
}

// A field in inches shows two decimals: the shown value of a millimetre stock length, sent back
// when the field is left, is that stock length (49.21 in is 1,249.93 mm, shown for 1,250 mm).
TEST_F(DriveDesignCubitTest, StockLengthMembershipInInchesAllowsHalfAShownHundredth) {
  startExisting(DriveDesignType::existingTowPulleySynchronousBelt, testing::section("stNaTalvyn8M"),
                "Inches");
  ASSERT_EQ(cubit.isExistingStockBeltLengthInch(), false);
  ASSERT_FALSE(s().stockBeltLengthList.empty());
  for (double mm : s().stockBeltLengthList) {
    const double shown = std::round(mm / 25.4 * 100) / 100;
    EXPECT_TRUE(cubit.isStockLength(LengthUnit::inch, shown)) << mm;
    EXPECT_FALSE(cubit.isStockLength(LengthUnit::inch, shown + 0.01)) << mm;
  }
}

// New pulleys give a new belt length at the same centre distance; the quantity the user chose
// fixes the geometry again, and the lengths the form shows are those of the drive.
TEST_F(DriveDesignCubitTest, PulleyChangesRefreshTheLengthsOfTheChosenQuantity) {
  for (SpecKind kind :
       {SpecKind::centerDistance, SpecKind::stockBeltLength, SpecKind::actualBeltLength}) {
    SCOPED_TRACE(driveSpecTypeText(kind));
    cubit.clearDriveSelectionEvent();
    startExisting(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"),
                  "Millimetre");
    ASSERT_EQ(s().centerDistance, 800);
    ASSERT_NEAR(s().actualBeltLength, 2228.32, 0.01);
    cubit.updateDriveSpecForCalculation(kind);
    const double stock = s().stockBeltLength;
    const double actual = s().actualBeltLength;
    const double cd = s().centerDistance;

    cubit.updateDriveRDiameterOrTeeth(224.0);
    cubit.updateDriveNDiameterOrTeeth(450.0);
    EXPECT_NEAR(engine().driveRDiameter, 224, 1e-9);
    EXPECT_NEAR(engine().driveNDiameter, 450, 1e-9);
    EXPECT_TRUE(s().updateTextFields);
    // The state shows the drive as it stands (a length the engine fits the centre distance to
    // lies within its search's precision, well under a shown hundredth).
    EXPECT_NEAR(s().actualBeltLength, engine().beltLength, 0.005);
    EXPECT_NEAR(s().centerDistance, engine().centerDistance, 1e-6);
    switch (kind) {
      case SpecKind::centerDistance:
        EXPECT_EQ(s().centerDistance, cd);
        EXPECT_NEAR(s().actualBeltLength, 2675, 5);
        EXPECT_EQ(s().stockBeltLength, *DriveDesignCubit::getNearestStockBeltLength(
                                           s().actualBeltLength / 25.4, s().stockBeltLengthList));
        break;
      case SpecKind::stockBeltLength:
        EXPECT_EQ(s().stockBeltLength, stock);
        EXPECT_NEAR(s().actualBeltLength, stock * 25.4, 1e-6);
        EXPECT_LT(s().centerDistance, cd);
        break;
      case SpecKind::actualBeltLength:
        EXPECT_NEAR(s().actualBeltLength, actual, 1e-6);
        EXPECT_LT(s().centerDistance, cd);
        break;
    }
  }
}

// A cleared load field sends nothing; a later unit change refills the field with the state's
// load, which is the load the drive holds.
TEST_F(DriveDesignCubitTest, ClearedLoadLeavesTheDriveAtTheLoadTheStateShows) {
  startExisting(DriveDesignType::existingTwoPulleyVBelt, testing::section("stNaClassicalA"),
                "Millimetre");
  auto enginePower = [&] { return SessionTesting::driveCopy(provider).pulleys.at(0).power; };
  ASSERT_NEAR(enginePower(), 10 / 1.34102, 1e-9);
  cubit.updateEngineLoad(std::nullopt);
  EXPECT_NEAR(enginePower(), 10 / 1.34102, 1e-9);
  EXPECT_EQ(s().engineLoad, 10);
  cubit.updateSelectedFieldUnit(PowerUnit::kilowatt);
  EXPECT_NEAR(s().engineLoad, enginePower(), 1e-9);
  cubit.updateEngineLoad(15.0);
  EXPECT_NEAR(enginePower(), 15, 1e-12);
  // 0 and a tiny positive load are no load: refused whole.
  for (double load : {0.0, 1e-200, 4.9e-324, 0.0005}) {
    cubit.updateEngineLoad(load);
    EXPECT_NEAR(enginePower(), 15, 1e-12) << load;
    EXPECT_EQ(s().engineLoad, 15) << load;
  }
}

TEST_F(DriveDesignCubitTest, ResetsKeepOnlyWhatTheyPromise) {
  startNew("Millimetre");
  cubit.updateEngineLoad(25);
  ASSERT_TRUE(s().figures().present);
  cubit.clearDriveSelectionEvent(false);
  EXPECT_EQ(s().engineLoad, 10);
  EXPECT_FALSE(s().fieldToUnitMap.has_value());
  // The state still shows the session drive, as the session now has it.
  EXPECT_TRUE(s().figures().present);
  EXPECT_EQ(s().figures(), provider.getBeltDrive());
  cubit.clear();
  EXPECT_FALSE(s().figures().present);
}

}  // namespace
}  // namespace quorvel
