/*
 * Checks that a saved drive record brings a design back consistently in the state the form shows,
 * the figures the engine holds and the inputs the calculation takes. Most tests fill a history
 * entity with new-drive or existing-drive data and pass it to setDriveHistoryData with the
 * profile's unit texts. They then read the cubit's state, and the provider for what reached the
 * engine. Units stored in the record win over the profile's, which only fill in where the record
 * gives none it can use. The last test restores nothing: it sets up a design, then converts a
 * record's chosen quantity into a calculation parameter.
 */
#include <gtest/gtest.h>

#include "quorvel/belt_results/state/new_drive_inputs.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_history/models/drive_history_entity.h"
#include "quorvel/drive_history/models/energy_savings_data.h"
#include "quorvel/drive_history/models/existing_drive_design_data.h"
#include "quorvel/drive_history/models/new_drive_design_data.h"
#include "support/belt_sections.h"
#include "support/belt_session.h"

namespace quorvel {
namespace {

// Member order matters: the provider is built from the data and the cubit from the provider, so
// they must be declared in that order. Cubit and test share one provider, which is how the tests
// see what a restore sent to the engine.
class DriveDesignRestoreTest : public ::testing::Test {
 protected:
  // Refers to the cubit's live state, so a value needed after a later restore has to be copied
  // first.
  const DriveDesignState& s() const { return cubit.state(); }
  std::shared_ptr<BeltLibrary> data = testing::sampleBeltData();
  QuorvaneBeltDataSdkProvider provider{data};
  DriveDesignCubit cubit{provider};
};

// The DriveR and DriveN sides hold different values (diameters 10 and 12, widths 3 and 4), so a
// restore that swaps the sides fails here.
TEST_F(DriveDesignRestoreTest, NewDriveRecordRestoresEveryField) {
  auto record = std::make_shared<DriveHistoryEntity>();
  record->newDriveDesignData = std::make_shared<NewDriveDesignData>(
      NewDriveDesignData{.isElectricMotorStandard = false,
                         .driveRSpeed = 1160,
                         .driveNSpeed = 580,
                         .powerLoad = 7.5,
                         .centerDistance = 40,
                         .serviceFactorSynchronousBelt = 1.9,
                         .serviceFactorVBelt = 1.4,
                         .serviceFactorOperatingCondition = "continuous",
                         .serviceFactorDriveRId = "",
                         .serviceFactorDriveNId = "",
                         .minCCTravelDistance = 1,
                         .maxCCTravelDistance = 2,
                         .maxDriveRDiameter = 10,
                         .maxDriveNDiameter = 12,
                         .maxDriveRWidth = 3,
                         .maxDriveNWidth = 4,
                         .driveRShaftSize = "1 1/8",
                         .driveRShaftUnit = "Inch",
                         .driveNSpeedPositiveTolerance = 2,
                         .driveNSpeedNegativeTolerance = 1,
                         .driveNShaftSize = "1 1/2",
                         .driveNShaftUnit = "Inch",
                         .maxDriveWidthUnit = "In",
                         .maxDriveDiameterUnit = "",
                         .cCTravelDistanceUnit = "In",
                         .centerDistanceUnit = "In",
                         .powerLoadUnit = "kW"});
  // The profile says millimetres and horsepower while the record says inches and kilowatts, so the
  // unit checks below show which source was used.
  cubit.setDriveHistoryData(record, DriveDesignType::newDriveDesign,
                            {testing::section("stNaTalvyn8M")}, "Millimetre", "Horsepower");
  // Compares pointers: the state keeps this very record, not a copy of it.
  EXPECT_EQ(s().historyEntity, record);
  EXPECT_FALSE(s().isElectricMotorStandard);
  EXPECT_EQ(s().driveRSpeed, 1160);
  EXPECT_EQ(s().driveNSpeed, 580);
  // The load stays the stored number, since its unit is restored with it; nothing is converted to
  // the profile's horsepower.
  EXPECT_EQ(s().engineLoad, 7.5);
  EXPECT_EQ(s().centerDistance, 40);
  // The state keeps 40 in the record's inches, while the engine works in millimetres: 40 × 25.4 =
  // 1016.
  EXPECT_NEAR(provider.getBeltDrive().centerDistance, 1016, 1e-9);
  EXPECT_EQ(s().serviceFactorSynchronous, 1.9);
  EXPECT_EQ(s().serviceFactorVBelt, 1.4);
  EXPECT_EQ(s().minCCTravelDistance, 1);
  EXPECT_EQ(s().maxCCTravelDistance, 2);
  EXPECT_EQ(s().maxDriveRDiameter, 10);
  EXPECT_EQ(s().maxDriveNDiameter, 12);
  EXPECT_EQ(s().maxDriveRWidth, 3);
  EXPECT_EQ(s().maxDriveNWidth, 4);
  EXPECT_EQ(s().selectedDriveRShaftSize, "1 1/8");
  EXPECT_EQ(s().selectedDriveNShaftSize, "1 1/2");
  EXPECT_EQ(s().driveNSpeedPositiveTolerance, 2);
  EXPECT_EQ(s().driveNSpeedNegativeTolerance, 1);
  // The map is optional and is empty after a reset, so dereferencing it relies on the restore
  // having set it.
  const auto& map = *s().fieldToUnitMap;
  EXPECT_EQ(map.load, PowerUnit::kilowatt);
  EXPECT_EQ(map.lengths.at(DriveSpecField::centerDistance), LengthUnit::inch);
  // The record has one unit text for both ends of the travel range, while the map has an entry for
  // each field.
  EXPECT_EQ(map.lengths.at(DriveSpecField::minCCTravelDistance), LengthUnit::inch);
  EXPECT_EQ(map.lengths.at(DriveSpecField::maxDriveRDiameter),
            LengthUnit::millimetre);  // empty: the profile's unit
  EXPECT_EQ(map.lengths.at(DriveSpecField::maxDriveNWidth), LengthUnit::inch);
  EXPECT_EQ(map.lengths.at(DriveSpecField::driveShaftSize), LengthUnit::inch);
  // No energy data: the defaults stay for a new drive.
  EXPECT_EQ(s().hoursPerWeek, 168);
  EXPECT_EQ(s().energyCost, 0.15);
  EXPECT_TRUE(s().isServiceFactorEnabled);
  EXPECT_EQ(s().serviceFactorChangedFlag, true);
}

// A stored shaft size the form does not offer is restored as what the form shows, "Unknown",
// so that the calculation takes the same; the notice names it (cut short) with any unknown unit.
TEST_F(DriveDesignRestoreTest, AShaftSizeTheFormDoesNotOfferIsRestoredAsUnknownAndNamed) {
  struct Case {
    const char* name;
    const char* driveRSize;
    const char* driveNSize;
    // Stored as the unit of both shafts.
    const char* unit;
    const char* expectedR;
    const char* expectedN;
    std::vector<std::string> named;  // in the notice
  };
  // Has to outlive the cases, because the long-text case keeps only a pointer into it.
  const std::string longSize(5000, 's');
  // Whether a size is offered depends on its unit: "28" is kept under millimetres but becomes
  // "Unknown" under inches. With the unknown unit "cm" the profile's millimetres apply, so 28 and
  // 38 both stay.
  const Case cases[] = {
      {"both offered", "1 1/8", "1 1/2", "Inch", "1 1/8", "1 1/2", {}},
      {"markup", "<b>big</b>", "28", "MilliMeter", "Unknown", "28", {"<b>big</b>"}},
      {"a size of the other unit", "28", "1 1/2", "Inch", "Unknown", "1 1/2", {"28"}},
      {"empty (an older record)", "", "", "Inch", "Unknown", "Unknown", {}},
      {"the same text twice", "huge", "huge", "MilliMeter", "Unknown", "Unknown", {"huge"}},
      {"an unknown unit too", "28", "38", "cm", "28", "38", {"cm"}},
      {"a long text",
       longSize.c_str(),
       "28",
       "MilliMeter",
       "Unknown",
       "28",
       {std::string(40, 's') + "\u2026"}},
  };
  // One cubit serves all the cases, so each restore must also replace the sizes and the notice
  // left by the case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = std::make_shared<DriveHistoryEntity>();
    auto n = std::make_shared<NewDriveDesignData>();
    // These values are the same in every case; only the shaft texts and their unit vary.
    n->driveRSpeed = 1750;
    n->driveNSpeed = 875;
    n->powerLoad = 7.5;
    n->centerDistance = 800;
    n->serviceFactorSynchronousBelt = 1.5;
    n->serviceFactorVBelt = 1.2;
    n->driveRShaftSize = c.driveRSize;
    n->driveRShaftUnit = c.unit;
    n->driveNShaftSize = c.driveNSize;
    n->driveNShaftUnit = c.unit;
    n->centerDistanceUnit = "mm";
    n->powerLoadUnit = "kW";
    record->newDriveDesignData = n;
    // The returned text is checked apart from the notice: it is the same for every case, including
    // those whose size or unit the notice names.
    ASSERT_EQ(
        cubit.setDriveHistoryData(record, DriveDesignType::newDriveDesign,
                                  {testing::section("stNaTalvyn8M")}, "Millimetre", "Kilowatts"),
        "");
    EXPECT_EQ(s().selectedDriveRShaftSize, c.expectedR);
    EXPECT_EQ(s().selectedDriveNShaftSize, c.expectedN);
    // The calculation takes what is shown; "Unknown" skips the shaft-size check.
    const auto asCalculated = [](const std::string& shown) {
      // Only "Unknown" is translated; an offered size such as "1 1/8" goes on as the same text,
      // not as a decimal number.
      return shown == "Unknown" ? std::string("-1") : shown;
    };
    // The inputs are built from the restored state, not from the record, so a refused size cannot
    // reach the calculation by another way.
    const NewDriveInputs inputs = newDriveInputsFrom(s());
    EXPECT_EQ(inputs.driverShaftSize, asCalculated(c.expectedR));
    EXPECT_EQ(inputs.drivenShaftSize, asCalculated(c.expectedN));
    // Needed because the loop below checks nothing when the list is empty.
    if (c.named.empty()) {
      EXPECT_EQ(s().restoreNotice, "");
    }
    for (const auto& text : c.named) {
      // The quotes are part of the search, so "28" must appear as a whole text and not inside a
      // longer number. For the long text, the ellipsis must come before the closing quote.
      EXPECT_NE(s().restoreNotice.find("\"" + text + "\""), std::string::npos) << s().restoreNotice;
    }
    // With the 5,000-character size quoted in full, the notice would far exceed this bound.
    EXPECT_LT(s().restoreNotice.size(), 400u);
  }
}

// Reopening a saved project tells a profile force text the reports cannot read, as it tells the
// length and power texts; a known one says nothing.
TEST_F(DriveDesignRestoreTest, AProfileForceTextItDoesNotKnowIsTold) {
  // Texts must match exactly: the abbreviation "N" is refused although "Newton" is known.
  for (const auto& [force, told] :
       {std::pair<const char*, bool>{"Lbs", false}, std::pair<const char*, bool>{"Newton", false},
        std::pair<const char*, bool>{"Pound", true}, std::pair<const char*, bool>{"N", true}}) {
    SCOPED_TRACE(force);
    auto record = std::make_shared<DriveHistoryEntity>();
    auto n = std::make_shared<NewDriveDesignData>();
    n->driveRSpeed = 1750;
    n->driveNSpeed = 875;
    n->powerLoad = 7.5;
    n->centerDistance = 800;
    n->centerDistanceUnit = "mm";
    n->powerLoadUnit = "kW";
    record->newDriveDesignData = n;
    // A new cubit for each text, so no notice can be left over from the one before.
    DriveDesignCubit fresh{provider};
    ASSERT_EQ(fresh.setDriveHistoryData(record, DriveDesignType::newDriveDesign,
                                        {testing::section("stNaTalvyn8M")}, "Millimetre",
                                        "Kilowatts", force),
              "");
    const std::string& notice = fresh.state().restoreNotice;
    // Comparing the search result with the flag checks both directions: a refused text must be
    // quoted, and a known one must not be.
    EXPECT_EQ(notice.find("\"" + std::string(force) + "\"") != std::string::npos, told) << notice;
    // The notice must also name the unit used in place of the refused text.
    EXPECT_EQ(notice.find("newtons") != std::string::npos, told) << notice;
  }
}

// Some stored values deliberately disagree with the drive they describe, which shows what is
// restored as stored and what is worked out again.
TEST_F(DriveDesignRestoreTest, ExistingDriveRecordRestoresEveryField) {
  auto record = std::make_shared<DriveHistoryEntity>();
  record->existingDriveDesignData = std::make_shared<ExistingDriveDesignData>(
      ExistingDriveDesignData{.isVBelt = true,
                              .driveRFlanged = false,
                              .driveNFlanged = true,
                              .isClockWise = false,
                              .serviceFactorSynchronousBelt = 1.8,
                              .serviceFactorVBelt = 1.3,
                              .serviceFactorOperatingCondition = "normal",
                              .serviceFactorDriveRId = "",
                              .serviceFactorDriveNId = "",
                              .driveRDiameter = 180,
                              .driveNDiameter = 250,
                              .driveRSpeed = 1750,
                              .driveNSpeed = 1,
                              .adjustablePulleyIndex = 0,
                              .beltWidth = "",
                              .beltGrooves = "2",
                              .centerDistance = 700,
                              .stockBeltLength = 77,
                              .actualBeltLength = 1950,
                              .powerLoad = 5,
                              .distanceOrBeltLengthCalculationType = "center Distance",
                              .powerLoadUnit = "kW",
                              .driveDiameterUnit = std::string(),
                              .beltWidthUnit = std::nullopt,
                              .distanceOrBeltLengthCalculationTypeUnit = "mm"});
  // Filled by position: hours per week, weeks per year, energy cost.
  record->energySavingsData = std::make_shared<EnergySavingsData>(EnergySavingsData{80, 50, 0.2});
  cubit.setDriveHistoryData(record, DriveDesignType::existingTwoPulleyVBelt,
                            {testing::section("stNaClassicalA")}, "Millimetre", "Horsepower");
  // A copy of the engine's figures as they stand after this restore.
  const auto f = provider.getBeltDrive();
  EXPECT_EQ(s().historyEntity, record);
  EXPECT_FALSE(s().isDriverFlanged);
  EXPECT_TRUE(s().isDrivenFlanged);
  // The driven flange reaches the engine as well.
  EXPECT_TRUE(SessionTesting::driveCopy(provider).pulleys.at(1).flanged);
  EXPECT_EQ(s().driveDirection, "Counter-Clockwise");
  // Pulley index 0 is DriveR.
  EXPECT_EQ(s().adjustableDrive, "DriveR");
  EXPECT_EQ(s().engineLoad, 5);
  EXPECT_EQ(s().serviceFactorSynchronous, 1.8);
  EXPECT_EQ(s().serviceFactorVBelt, 1.3);
  EXPECT_EQ(s().selectedDriveRDiameterOrTeeth, 180);
  EXPECT_EQ(s().selectedDriveNDiameterOrTeeth, 250);
  EXPECT_DOUBLE_EQ(f.driveRDiameter, 180);
  EXPECT_EQ(s().driveRSpeed, 1750);
  // The stored speed of 1 is not used. Pulleys of 180 and 250 at 1750 give about 1750 × 180 / 250
  // = 1260 by plain ratio, and the state takes the engine's own figure.
  EXPECT_EQ(s().driveNSpeed, f.driveNSpeed);
  // One state field serves both belt kinds; for this V-belt it takes the groove count, not the
  // width.
  EXPECT_EQ(s().selectedBeltWidthOrGroove, "2");
  EXPECT_EQ(s().centerDistance, 700);
  // The state keeps the stored 700 exactly, while the engine's figure need only lie within 0.01 mm
  // of it.
  EXPECT_NEAR(f.centerDistance, 700, 0.01);
  EXPECT_EQ(s().driveSpecForCalculation, DriveSpecTypeForCalculation::centerDistance);
  // The state must hold an entry of the section's stock list, so the stored 77 is replaced by the
  // nearest one.
  EXPECT_EQ(s().stockBeltLength,
            DriveDesignCubit::getNearestStockBeltLength(77, s().stockBeltLengthList));
  // Kept as stored, not measured again: these pulleys at 700 mm would need a belt of about 2,077
  // mm.
  EXPECT_EQ(s().actualBeltLength, 1950);
  EXPECT_EQ(s().hoursPerWeek, 80);
  EXPECT_EQ(s().weeksPerYear, 50);
  EXPECT_EQ(s().energyCost, 0.2);
  EXPECT_EQ(s().fieldToUnitMap->lengths.at(DriveSpecField::driveRDiameter), LengthUnit::millimetre);
  EXPECT_EQ(s().fieldToUnitMap->load, PowerUnit::kilowatt);
  // The record holds no such list; the restore has to fill it for the form to offer sizes.
  EXPECT_FALSE(s().driveRDiameterOrTeethList.empty());

  // Without energy data an existing drive restores zeros, as stored records expect.
  record->energySavingsData.reset();
  // Restoring over the same cubit shows that the earlier 80 hours and 0.2 cost are overwritten,
  // not left standing.
  cubit.setDriveHistoryData(record, DriveDesignType::existingTwoPulleyVBelt,
                            {testing::section("stNaClassicalA")}, "Millimetre", "Horsepower");
  EXPECT_EQ(s().hoursPerWeek, 0);
  EXPECT_EQ(s().energyCost, 0);
}

TEST_F(DriveDesignRestoreTest, CalculationParameterOfARecord) {
  // The section has to be set first, because its stock length unit decides how belt lengths are
  // converted.
  cubit.setDriveDesign(DriveDesignType::existingTwoPulleyVBelt,
                       {testing::section("stNaClassicalA")}, true, "Millimetre", "Horsepower");
  ExistingDriveDesignData x;
  // The three quantities differ, so picking the wrong one for a kind shows in the value.
  x.centerDistance = 30;
  x.stockBeltLength = 80;
  x.actualBeltLength = 2540;
  struct Case {
    const char* kind;
    LengthUnit unit;
    CalculationParameter expected;
  };
  // Centre distance goes out in millimetres: 30 in gives 30 × 25.4 = 762.0. A stock length is
  // already in the section's unit, so 80 stays 80.0 whatever unit is passed. An actual length is
  // converted to that stock unit: 2540 mm / 25.4 = 100.0. An empty kind counts as centre distance.
  for (const Case& c :
       {Case{"center Distance", LengthUnit::inch, {"centerDistance", "762.0"}},
        Case{"", LengthUnit::millimetre, {"centerDistance", "30.0"}},
        Case{"stock belt length", LengthUnit::inch, {"stockBeltLength", "80.0"}},
        // Classical stock lengths are in inches.
        Case{"actual belt length", LengthUnit::millimetre, {"actualBeltLength", "100.0"}}}) {
    x.distanceOrBeltLengthCalculationType = c.kind;
    EXPECT_EQ(cubit.setCalculationParameter(x, c.unit), c.expected) << c.kind;
  }
}

}  // namespace
}  // namespace quorvel
