/*
 * Holds the drive inputs to their bounds at three points: a single value with its unit, an edit
 * through DriveDesignCubit, and a whole state before Proceed. isInRange and rangeMessage are run
 * on the same values and must agree. The cubit has to refuse a bad edit without emitting, while
 * outOfRangeInput has to find bad values that were written into a state directly. Bounds on loads
 * and lengths amount to kilowatt and millimetre figures, whatever unit the field shows. The cubit
 * tests use a fixture that is built anew for each test.
 */
#include "quorvel/drive_design/models/input_range_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/state/drive_input_check.h"
#include "support/belt_session.h"

namespace quorvel {
namespace {

// NaN is neither below a minimum nor above a maximum, so a check that only looks for those two
// cases would accept it. The tables below use it to rule that out.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The same bounds the calculation driver applies, seen through each field's unit.
TEST(DriveInputRanges, EveryInputRefusesWhatTheDriverRefuses) {
  // The unit is a variant. An empty {} leaves it at its first alternative and is used for inputs
  // without a length or power unit, such as speeds, hours and tooth counts.
  struct Case {
    DriveInput input;
    double value;
    InputUnit unit;
    bool accepted;
  };
  using I = DriveInput;
  // Many values sit just on either side of a bound after conversion. 13500 hp is 10,067 kW and
  // fails. 0.002 hp is 0.00149 kW and passes the floor of 0.001, while 0.001 hp is 0.00075 kW and
  // does not. 0.039 in is 0.99 mm and fails, 0.04 in is 1.016 mm and passes. The floors of speed
  // and load are exclusive, so 0.001 RPM is refused; those of lengths and service factor are
  // inclusive, so 1 is accepted.
  for (const Case& c : {
           Case{I::driveRSpeed, 1750, {}, true}, Case{I::driveRSpeed, 100000, {}, true},
           Case{I::driveRSpeed, 100000.5, {}, false}, Case{I::driveRSpeed, 0, {}, false},
           Case{I::driveNSpeed, -5, {}, false}, Case{I::driveNSpeed, kNotANumber, {}, false},
           Case{I::load, 10000, PowerUnit::kilowatt, true},
           Case{I::load, 10001, PowerUnit::kilowatt, false},
           Case{I::load, 13000, PowerUnit::horsepower, true},  // 9,694 kW
           Case{I::load, 13500, PowerUnit::horsepower, false},
           Case{I::load, 0, PowerUnit::horsepower, false},
           Case{I::load, -1, PowerUnit::kilowatt, false},
           Case{I::load, 1e308, PowerUnit::kilowatt, false},
           Case{I::centerDistance, 100000, LengthUnit::millimetre, true},
           Case{I::centerDistance, 3937, LengthUnit::inch, true},  // 99,999.8 mm
           Case{I::centerDistance, 3938, LengthUnit::inch, false},
           Case{I::centerDistance, 0, LengthUnit::millimetre, false},
           Case{I::travel, 0, LengthUnit::millimetre, true},
           Case{I::travel, 10000, LengthUnit::millimetre, true},
           Case{I::travel, 394, LengthUnit::inch, false},  // 10,007.6 mm
           Case{I::travel, -0.5, LengthUnit::millimetre, false},
           Case{I::maxDiameter, 0, LengthUnit::inch, true},  // no limit
           Case{I::maxWidth, kInf, LengthUnit::millimetre, false},
           Case{I::speedTolerance, 0, {}, true}, Case{I::speedTolerance, 99, {}, true},
           Case{I::speedTolerance, 100, {}, false}, Case{I::serviceFactor, 10, {}, true},
           Case{I::serviceFactor, 10.5, {}, false}, Case{I::serviceFactor, -kInf, {}, false},
           Case{I::hoursPerWeek, 168, {}, true}, Case{I::hoursPerWeek, 169, {}, false},
           Case{I::weeksPerYear, 53, {}, true}, Case{I::weeksPerYear, 54, {}, false},
           Case{I::energyCost, 0, {}, true}, Case{I::energyCost, -0.15, {}, false},
           Case{I::energyCost, 1e308, {}, false}, Case{I::pulleyDiameterOrTeeth, 72, {}, true},
           Case{I::pulleyDiameterOrTeeth, 0, {}, false},
           Case{I::beltLength, 5000, LengthUnit::millimetre, true},
           Case{I::beltLength, 4000, LengthUnit::inch, false},
           Case{I::beltLength, kNotANumber, LengthUnit::inch, false},
           // The application's floors: tiny positive numbers are no speed, load or length.
           Case{I::driveRSpeed, 0.001, {}, false}, Case{I::driveRSpeed, 0.0011, {}, true},
           Case{I::driveNSpeed, 4.9e-324, {}, false},
           Case{I::load, 1e-200, PowerUnit::kilowatt, false},
           Case{I::load, 0.001, PowerUnit::horsepower, false},
           Case{I::load, 0.002, PowerUnit::horsepower, true},
           Case{I::centerDistance, 0.999, LengthUnit::millimetre, false},
           Case{I::centerDistance, 1, LengthUnit::millimetre, true},
           Case{I::centerDistance, 0.039, LengthUnit::inch, false},
           Case{I::centerDistance, 0.04, LengthUnit::inch, true},
           Case{I::beltLength, 1e-200, LengthUnit::millimetre, false},
           Case{I::beltLength, 1, LengthUnit::millimetre, true},
           Case{I::pulleyDiameterOrTeeth, 0.5, {}, false},  // teeth
           Case{I::pulleyDiameterOrTeeth, 1, {}, true},
           Case{I::pulleyDiameterOrTeeth, 0.5, LengthUnit::millimetre, false},
           Case{I::pulleyDiameterOrTeeth, 0.04, LengthUnit::inch, true},
           Case{I::serviceFactor, 0.99, {}, false}, Case{I::serviceFactor, 1, {}, true},
           Case{I::travel, 0, LengthUnit::inch, true},  // no travel is a travel
       }) {
    EXPECT_EQ(isInRange(c.input, c.value, c.unit), c.accepted)
        << static_cast<int>(c.input) << " " << c.value << " unit #" << c.unit.index();
    // The message is empty exactly when the value is accepted, so callers can use the text itself
    // as the test. The streamed index tells the units apart in a failure, since the alternatives
    // have different types.
    EXPECT_EQ(rangeMessage(c.input, c.value, c.unit).isEmpty(), c.accepted)
        << static_cast<int>(c.input) << " " << c.value << " unit #" << c.unit.index();
  }
}

TEST(DriveInputRanges, MessagesGiveTheBoundsInTheFieldsUnit) {
  EXPECT_EQ(rangeMessage(DriveInput::load, 20000, PowerUnit::horsepower),
            "Load must be greater than 0.001 and at most 13,410.2 Hp");
  EXPECT_EQ(rangeMessage(DriveInput::load, 1e-200, PowerUnit::kilowatt),
            "Load must be greater than 0.001 and at most 10,000 kW");
  EXPECT_EQ(rangeMessage(DriveInput::centerDistance, 5000, LengthUnit::inch),
            "Center distance must be at least 0.04 and at most 3,937.01 In");
  EXPECT_EQ(rangeMessage(DriveInput::centerDistance, 0.5, LengthUnit::millimetre),
            "Center distance must be at least 1 and at most 100,000 mm");
  // No unit is passed here, so RPM comes from the input itself, as does the percent sign of the
  // speed tolerance.
  EXPECT_EQ(rangeMessage(DriveInput::driveNSpeed, 200000),
            "DriveN speed must be greater than 0.001 and at most 100,000 RPM");
  EXPECT_EQ(rangeMessage(DriveInput::serviceFactor, 0.5),
            "Service factor must be at least 1 and at most 10");
  EXPECT_EQ(rangeMessage(DriveInput::speedTolerance, 120),
            "Speed tolerance must be at least 0 and at most 99 %");
  EXPECT_EQ(rangeMessage(DriveInput::hoursPerWeek, 200),
            "Hours/week must be at least 0 and at most 168");
}

class DriveInputCubitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Metric units are chosen here, which is why the messages expected further down speak of mm
    // and kW unless a test changes the unit.
    cubit.setDriveDesign(DriveDesignType::newDriveDesign, {testing::section("stNaTalvyn8M")}, true,
                         "Millimetre", "Kilowatts");
    cubit.initialize("Millimetre", "Kilowatts");
    // The listener is added last, so emissions from the two calls above are not counted and emits
    // starts at 0.
    cubit.listen(nullptr, [this](const DriveDesignState&) { ++emits; });
  }

  // Members are built in the order declared: the library first, then the provider that takes it,
  // then the cubit that takes the provider. Reordering them would hand over objects that are not
  // built yet.
  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  DriveDesignCubit cubit{provider};
  int emits = 0;
};

// An edit carrying an out-of-range number is refused whole: no emission, the state and the
// session drive keep their values.
TEST_F(DriveInputCubitTest, EditsOutsideTheRangesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(DriveDesignCubit&)> edit;
  };
  // Each row passes one bad number and leaves the companion arguments empty, so a refusal can only
  // come from that number. The service factor has two rows because it can be set in two ways, by a
  // text edit and by setSyncServiceFactor.
  const std::vector<Case> cases{
      {"driveR speed", [](auto& c) { c.updateDriveRRPM(1e308); }},
      {"driveN speed", [](auto& c) { c.updateDriveRPM(kNotANumber); }},
      {"load", [](auto& c) { c.updateEngineLoad(-10.0); }},
      {"load huge", [](auto& c) { c.updateEngineLoad(1e308); }},
      {"centre distance", [](auto& c) { c.updateCenterDistance(kInf); }},
      {"min travel", [](auto& c) { c.updateTravelDistance(-1.0, std::nullopt); }},
      {"max travel", [](auto& c) { c.updateTravelDistance(std::nullopt, 20000.0); }},
      {"max diameter", [](auto& c) { c.updateMaxDiameter(std::nullopt, -3.0); }},
      {"max width", [](auto& c) { c.updateMaxWidth(kNotANumber, std::nullopt); }},
      {"tolerance", [](auto& c) { c.updateSpeedTolerance(150.0, std::nullopt); }},
      {"hours", [](auto& c) { c.updateEnergySavings(500.0, {}, std::nullopt); }},
      {"weeks", [](auto& c) { c.updateEnergySavings(std::nullopt, -1.0, std::nullopt); }},
      {"energy cost", [](auto& c) { c.updateEnergySavings(std::nullopt, {}, -0.2); }},
      {"service factor",
       [](auto& c) {
         c.updateServiceFactor({.syncValue = 50.0,
                                .vBeltValue = std::nullopt,
                                .isServiceFactorEnabled = std::nullopt,
                                .isServiceFactorChanged = std::nullopt,
                                .isServiceFactorTextEdit = true});
       }},
      {"sync service factor", [](auto& c) { c.setSyncServiceFactor(kInf); }},
  };
  // Must be a copy: comparing the live state with a reference to itself would pass whatever the
  // edits did.
  const DriveDesignState before = cubit.state();
  // The session drive is read back as well, because the state could stay the same while the
  // provider had already taken the new figure.
  const DriveFigures engineBefore = provider.getBeltDrive();
  // The cubit is not reset between rows. A value that slips through stays for the rows after it,
  // so the first name reported is the one to look at.
  for (const Case& c : cases) {
    c.edit(cubit);
    const DriveDesignState& s = cubit.state();
    EXPECT_EQ(emits, 0) << c.name;
    EXPECT_EQ(s.driveRSpeed, before.driveRSpeed) << c.name;
    EXPECT_EQ(s.driveNSpeed, before.driveNSpeed) << c.name;
    EXPECT_EQ(s.engineLoad, before.engineLoad) << c.name;
    EXPECT_EQ(s.centerDistance, before.centerDistance) << c.name;
    EXPECT_EQ(s.minCCTravelDistance, before.minCCTravelDistance) << c.name;
    EXPECT_EQ(s.maxCCTravelDistance, before.maxCCTravelDistance) << c.name;
    EXPECT_EQ(s.maxDriveNDiameter, before.maxDriveNDiameter) << c.name;
    EXPECT_EQ(s.maxDriveRWidth, before.maxDriveRWidth) << c.name;
    EXPECT_EQ(s.driveNSpeedPositiveTolerance, before.driveNSpeedPositiveTolerance) << c.name;
    EXPECT_EQ(s.hoursPerWeek, before.hoursPerWeek) << c.name;
    EXPECT_EQ(s.weeksPerYear, before.weeksPerYear) << c.name;
    EXPECT_EQ(s.energyCost, before.energyCost) << c.name;
    EXPECT_EQ(s.serviceFactorSynchronous, before.serviceFactorSynchronous) << c.name;
    const DriveFigures engine = provider.getBeltDrive();
    EXPECT_EQ(engine.driveRSpeed, engineBefore.driveRSpeed) << c.name;
    EXPECT_EQ(engine.driveNSpeed, engineBefore.driveNSpeed) << c.name;
    EXPECT_EQ(engine.centerDistance, engineBefore.centerDistance) << c.name;
  }
  EXPECT_TRUE(outOfRangeInput(cubit.state()).isEmpty());

  // The bounds themselves are taken.
  cubit.updateEnergySavings(168.0, 53.0, 0.0);
  cubit.updateSpeedTolerance(99.0, 0.0);
  EXPECT_EQ(cubit.state().hoursPerWeek, 168);
  EXPECT_EQ(cubit.state().driveNSpeedNegativeTolerance, 0);
}

// Values that reach the state without an edit (a saved project) keep Proceed closed; the check
// names the first offending input in its field's unit.
TEST_F(DriveInputCubitTest, ProceedCheckNamesTheFirstInputOutOfRange) {
  // The untouched state has to pass first; otherwise the messages below could come from something
  // the fixture left behind.
  EXPECT_EQ(outOfRangeInput(cubit.state()), QString());
  struct Case {
    const char* name;
    std::function<void(DriveDesignState&)> change;
    const char* message;
  };
  for (const Case& c : {
           Case{"negative load", [](auto& s) { s.engineLoad = -3; },
                "Load must be greater than 0.001 and at most 10,000 kW"},
           Case{"zero load", [](auto& s) { s.engineLoad = 0; },
                "Load must be greater than 0.001 and at most 10,000 kW"},
           Case{"NaN speed", [](auto& s) { s.driveNSpeed = kNotANumber; },
                "DriveN speed must be greater than 0.001 and at most 100,000 RPM"},
           Case{"denormal centre distance", [](auto& s) { s.centerDistance = 4.9e-324; },
                "Center distance must be at least 1 and at most 100,000 mm"},
           Case{"energy cost", [](auto& s) { s.energyCost = -0.15; },
                "Energy cost must be at least 0 and at most 1,000"},
           Case{"weeks", [](auto& s) { s.weeksPerYear = 1e308; },
                "Weeks/year must be at least 0 and at most 53"},
           Case{"service factor", [](auto& s) { s.serviceFactorVBelt = 11; },
                "Service factor must be at least 1 and at most 10"},
           Case{"service factor below 1", [](auto& s) { s.serviceFactorSynchronous = 0.5; },
                "Service factor must be at least 1 and at most 10"},
           Case{"travel in inches",
                [](auto& s) {
                  // The new unit is what makes this row fail: 500 in is 12,700 mm, over the limit
                  // of 10,000, while 500 mm would be accepted. The bound is shown converted,
                  // 10,000 / 25.4 = 393.7.
                  s.fieldToUnitMap->lengths[DriveSpecField::maxCCTravelDistance] = LengthUnit::inch;
                  s.maxCCTravelDistance = 500;
                },
                "Travel distance must be at least 0 and at most 393.7 In"},
           Case{"max width", [](auto& s) { s.maxDriveNWidth = -kInf; },
                "Max. width must be at least 0 and at most 100,000 mm"},
       }) {
    // Each row changes a fresh copy, so exactly one input is bad at a time. Writing the field
    // directly goes round the refusal in the cubit's edits.
    DriveDesignState s = cubit.state();
    c.change(s);
    EXPECT_EQ(outOfRangeInput(s), QString::fromUtf8(c.message)) << c.name;
  }
}

// The design type decides which fields count as inputs. For an existing drive the pulley sizes are
// checked, and fields that matter only to a new design are passed over.
TEST_F(DriveInputCubitTest, ExistingDrivesCheckTheirOwnInputs) {
  DriveDesignState s = cubit.state();
  s.driveDesignType = DriveDesignType::existingTwoPulleyVBelt;
  s.selectedDriveRDiameterOrTeeth = 100;
  s.selectedDriveNDiameterOrTeeth = 200;
  s.driveNSpeed = -1;  // derived from the pulleys: not an input here
  // A negative travel is out of range for a new design, yet it must not hold up an existing drive.
  s.maxCCTravelDistance = -1;
  EXPECT_EQ(outOfRangeInput(s), QString());
  // 0 is below the floor of 1 mm. The size is put back to 200 afterwards so that the next check
  // can only trip over the lengths.
  s.selectedDriveNDiameterOrTeeth = 0;
  EXPECT_EQ(outOfRangeInput(s), QString("Pulley size must be at least 1 and at most 100,000 mm"));
  s.selectedDriveNDiameterOrTeeth = 200;
  // Choosing the actual belt length makes that field an input. The centre distance is set to 0 as
  // well, and the message still has to name the belt length.
  s.driveSpecForCalculation = DriveSpecTypeForCalculation::actualBeltLength;
  s.centerDistance = 0;
  s.actualBeltLength = kInf;
  EXPECT_EQ(outOfRangeInput(s), QString("Belt length must be at least 1 and at most 100,000 mm"));
}

}  // namespace
}  // namespace quorvel
