// The saved-project record: the wire maps of both drive kinds, the local record read back from
// them, copies and change detection against a saved record.
#include "quorvel/drive_history/providers/record_wire_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "core/drive_history/design_input_keys.h"
#include "support/design_on_screen.h"

namespace quorvel {
namespace {

using testing::DesignOnScreen;
using zelq::Json;

// Builds two sample designs as they stand on screen, one for a new drive and one for an existing
// drive, and follows them through the stages of a save. The tests turn on.record() into the wire
// map, then into a save request, then into the local unsynced record, and finally compare a design
// with that record. The tests share only these builders and a key-listing helper, and each adjusts
// its own copies. The expected values are therefore the builders' numbers after a trip through
// those conversions, so changing a number here moves expectations further down.
DesignOnScreen newDrive() {
  DesignOnScreen on;
  DriveDesignState& in = on.design;
  in.driveDesignType = DriveDesignType::newDriveDesign;
  in.driveRSpeed = 1750;
  in.driveNSpeed = 875.5;
  in.engineLoad = 10;
  in.centerDistance = 800;
  in.serviceFactorSynchronous = 1.7;
  in.serviceFactorVBelt = 1.2;
  in.minCCTravelDistance = 5;
  in.maxCCTravelDistance = 25.4;
  in.maxDriveRDiameter = 300;
  in.maxDriveNDiameter = 320.5;
  in.maxDriveRWidth = 50;
  in.maxDriveNWidth = 60;
  in.selectedDriveRShaftSize = "1.125";
  in.selectedDriveNShaftSize = "35";
  in.driveNSpeedPositiveTolerance = 3;
  in.driveNSpeedNegativeTolerance = 2;
  in.hoursPerWeek = 168;
  in.weeksPerYear = 52;
  in.energyCost = 0.15;
  in.isElectricMotorStandard = true;
  // Diameter is the one length in inches, so its unit key must read "In" while the other lengths
  // read "mm". The shaft entry is spelled differently on the wire, as "MilliMeter" or "Inch".
  in.fieldToUnitMap =
      FieldUnitMap{.load = PowerUnit::kilowatt,
                   .lengths = {{DriveSpecField::centerDistance, LengthUnit::millimetre},
                               {DriveSpecField::maxCCTravelDistance, LengthUnit::millimetre},
                               {DriveSpecField::maxDriveRDiameter, LengthUnit::inch},
                               {DriveSpecField::maxDriveRWidth, LengthUnit::millimetre},
                               {DriveSpecField::driveShaftSize, LengthUnit::millimetre}}};
  on.beltCodes = {3, 7};
  on.factors.operatingCondition = OperatingCondition::continuous;
  on.factors.driverTypes = testing::selectedType("Electric motor");
  return on;
}

// Only the design type comes from the caller. The same values serve synchronous and V-belt drives,
// so differences between their maps come from the type.
DesignOnScreen existingDrive(DriveDesignType type) {
  DesignOnScreen on;
  DriveDesignState& in = on.design;
  in.driveDesignType = type;
  in.isDriverFlanged = true;
  in.driveDirection = "Clockwise";
  // For an existing drive the two factors on the wire are these selected ones, 1.9 and 1.4. A new
  // drive takes them from the design's own serviceFactorSynchronous and serviceFactorVBelt.
  on.factors.selectedSyncServiceFactor = 1.9;
  on.factors.selectedVBeltServiceFactor = 1.4;
  on.factors.operatingCondition = OperatingCondition::normal;
  // No energy values: the saved record's are all 0.
  in.hoursPerWeek = 0;
  in.weeksPerYear = 0;
  in.energyCost = 0;
  in.selectedDriveRDiameterOrTeeth = 32;
  in.selectedDriveNDiameterOrTeeth = 64;
  in.driveRSpeed = 1750;
  in.driveNSpeed = 875;
  in.adjustableDrive = "DriveN";
  // One field serves both belt kinds: the wire map puts "20" under beltWidth for a synchronous
  // belt and under beltGrooves for a V-belt, and leaves the other key null.
  in.selectedBeltWidthOrGroove = "20";
  in.centerDistance = 500;
  in.stockBeltLength = 1600;
  in.actualBeltLength = 1612.25;
  in.engineLoad = 7.5;
  in.driveSpecForCalculation = DriveSpecTypeForCalculation::stockBeltLength;
  // There is no entry for the belt width, so beltWidthUnit goes out as null and stays null in the
  // local record.
  in.fieldToUnitMap =
      FieldUnitMap{.load = PowerUnit::horsepower,
                   .lengths = {{DriveSpecField::driveRDiameter, LengthUnit::millimetre},
                               {DriveSpecField::centerDistance, LengthUnit::inch}}};
  on.beltCodes = {40};
  return on;
}

// Keeps the map's own iteration order, so comparing the result with a key list checks the order of
// the keys as well as their presence.
std::vector<std::string> jsonKeysOf(const Json& map) {
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST(SavedProjectMaps, NewDriveSendsTwentySevenKeysInWireOrderWithNullsForWhatIsUnset) {
  const std::vector<std::string>& order = quorvel_test::kNewDriveInputKeys;
  DesignOnScreen on = newDrive();
  // An unset factor must still send its key, with null as the value; dropping the key would break
  // the comparison of the key list.
  on.design.serviceFactorSynchronous.reset();
  const Json m = saveDesignInputs(on.record());
  EXPECT_EQ(jsonKeysOf(m), order);
  EXPECT_EQ(m["isElectricMotorStandard"], true);
  EXPECT_EQ(m["driveNSpeed"].get<double>(), 875.5);
  EXPECT_EQ(m["powerLoad"].get<double>(), 10.0);
  EXPECT_TRUE(m["serviceFactorSynchronousBelt"].is_null());
  EXPECT_EQ(m["serviceFactorVBelt"].get<double>(), 1.2);
  EXPECT_EQ(m["serviceFactorOperatingCondition"], "continuous");
  EXPECT_EQ(m["serviceFactorDriveRId"], "Electric motor");
  // The builder selects a type for the driver only, so this id has nothing to send.
  EXPECT_TRUE(m["serviceFactorDriveNId"].is_null());
  EXPECT_EQ(m["driveRShaftSize"], "1.125");
  EXPECT_EQ(m["driveNShaftSize"], "35");
  EXPECT_EQ(m["driveNSpeedNegativeTolerance"].get<double>(), 2.0);
  EXPECT_EQ(m["maxDriveWidthUnit"], "mm");
  EXPECT_EQ(m["maxDriveDiameterUnit"], "In");
  EXPECT_EQ(m["cCTravelDistanceUnit"], "mm");
  EXPECT_EQ(m["centerDistanceUnit"], "mm");
  EXPECT_EQ(m["powerLoadUnit"], "kW");
}

// Covers an entry in each unit, a map without the entry and no map at all. The last two both fall
// back to "Inch", whereas the power unit has no fallback and becomes null without a map.
TEST(SavedProjectMaps, BothShaftUnitsFollowTheOneShaftEntry) {
  struct Case {
    std::optional<LengthUnit> entry;
    bool mapSet;
    const char* expected;
  };
  for (const Case& c :
       {Case{LengthUnit::millimetre, true, "MilliMeter"}, Case{LengthUnit::inch, true, "Inch"},
        Case{std::nullopt, true, "Inch"}, Case{std::nullopt, false, "Inch"}}) {
    DesignOnScreen on = newDrive();
    DriveDesignState& in = on.design;
    if (!c.mapSet) {
      in.fieldToUnitMap.reset();
    } else {
      // newDrive() already holds a millimetre entry, so it is removed first; otherwise the case
      // without an entry would still read "MilliMeter".
      in.fieldToUnitMap->lengths.erase(DriveSpecField::driveShaftSize);
      if (c.entry) in.fieldToUnitMap->lengths[DriveSpecField::driveShaftSize] = *c.entry;
    }
    const Json m = saveDesignInputs(on.record());
    EXPECT_EQ(m["driveRShaftUnit"], c.expected) << (c.entry ? unitText(*c.entry) : "(none)");
    EXPECT_EQ(m["driveNShaftUnit"], c.expected) << (c.entry ? unitText(*c.entry) : "(none)");
    if (!c.mapSet) {
      EXPECT_TRUE(m["powerLoadUnit"].is_null());
    }
  }
}

TEST(SavedProjectMaps, ExistingDriveSendsTwentyFiveKeysAndLengthsAsDecimalText) {
  const std::vector<std::string>& order = quorvel_test::kExistingDriveInputKeys;
  struct Case {
    DriveDesignType type;
    std::string adjustable;
    bool vBelt;
    int index;
  };
  for (const Case& c : {Case{DriveDesignType::existingTowPulleySynchronousBelt, "DriveN", false, 1},
                        Case{DriveDesignType::existingTwoPulleyVBelt, "DriveR", true, 0}}) {
    DesignOnScreen on = existingDrive(c.type);
    on.design.adjustableDrive = c.adjustable;
    const Json m = saveDesignInputs(on.record());
    EXPECT_EQ(jsonKeysOf(m), order);
    EXPECT_EQ(m["isVBelt"], c.vBelt);
    EXPECT_EQ(m["adjustablePulleyIndex"], c.index);
    // Pins the JSON type besides the value: the index travels as an integer, unlike the lengths
    // below, which travel as text.
    EXPECT_TRUE(m["adjustablePulleyIndex"].is_number_integer());
    EXPECT_EQ(m["beltWidth"].is_null(), c.vBelt);
    EXPECT_EQ(m["beltGrooves"].is_null(), !c.vBelt);
    EXPECT_EQ(c.vBelt ? m["beltGrooves"] : m["beltWidth"], "20");
    // A whole length keeps one decimal, so 500 becomes "500.0", while 1612.25 goes out with its
    // digits unchanged.
    EXPECT_EQ(m["centerDistance"], "500.0");
    EXPECT_EQ(m["stockBeltLength"], "1600.0");
    EXPECT_EQ(m["actualBeltLength"], "1612.25");
    EXPECT_EQ(m["serviceFactorSynchronousBelt"].get<double>(), 1.9);
    EXPECT_EQ(m["serviceFactorVBelt"].get<double>(), 1.4);
    EXPECT_EQ(m["isClockWise"], true);
    EXPECT_EQ(m["distanceOrBeltLengthCalculationType"], "stock belt length");
    EXPECT_EQ(m["powerLoadUnit"], "Hp");
    EXPECT_EQ(m["driveDiameterUnit"], "mm");
    EXPECT_TRUE(m["beltWidthUnit"].is_null());
    // The calculation goes by stock belt length, yet the only inch entry in the builder's unit map
    // is the one for centerDistance.
    EXPECT_EQ(m["distanceOrBeltLengthCalculationTypeUnit"], "In");
  }
}

TEST(SavedProjectRecord, RequestAndLocalRecordOfASave) {
  DesignOnScreen on = existingDrive(DriveDesignType::existingTwoPulleyVBelt);
  const auto request = saveRequestOf("  Mill 4 ", "notes", on.record());
  // The name passes through with its leading and trailing spaces; neither the request nor the
  // record trims it.
  EXPECT_EQ(request.name, "  Mill 4 ");
  EXPECT_EQ(request.driveType, "TWO_PULLEY");
  EXPECT_EQ(request.solutionType, "EXISTING_DRIVE_DESIGN");
  EXPECT_EQ(request.selectedBelt, std::vector<std::int64_t>{40});

  const auto record = unsyncedRecordOf(request);
  EXPECT_EQ(record->historyId, "");
  EXPECT_EQ(record->name, "  Mill 4 ");
  EXPECT_EQ(record->description, "notes");
  EXPECT_EQ(record->syncStatus, "created");
  EXPECT_FALSE(record->isSynced);
  EXPECT_FALSE(record->isDeleted);
  EXPECT_EQ(record->lastSyncedAt, 0);
  EXPECT_GT(record->dateOfCreation, 0);
  // Equality is allowed because both times may come from the same clock reading.
  EXPECT_GE(record->lastModificationDate, record->dateOfCreation);
  EXPECT_FALSE(record->newDriveDesignData);
  ASSERT_TRUE(record->existingDriveDesignData);
  const auto& d = *record->existingDriveDesignData;
  EXPECT_EQ(d.centerDistance, 500.0);  // sent as text, stored as the number
  EXPECT_EQ(d.actualBeltLength, 1612.25);
  EXPECT_EQ(d.serviceFactorDriveRId, "");  // null id, stored as the empty text
  EXPECT_EQ(d.beltWidth, "");
  EXPECT_EQ(d.beltGrooves, "20");
  EXPECT_EQ(d.adjustablePulleyIndex, 1);
  EXPECT_EQ(d.driveDiameterUnit, std::optional<std::string>("mm"));
  EXPECT_EQ(d.beltWidthUnit, std::nullopt);  // stays null
  // Holds only because existingDrive() sets hours, weeks and cost to 0, which is what a default
  // EnergySavingsData contains.
  EXPECT_EQ(*record->energySavingsData, EnergySavingsData{});

  DesignOnScreen fresh = newDrive();
  fresh.design.serviceFactorSynchronous.reset();
  fresh.beltCodes.clear();
  const auto newRecord = unsyncedRecordOf(saveRequestOf("n", "", fresh.record()));
  EXPECT_EQ(newRecord->solutionType, "NEW_DRIVE_DESIGN");
  ASSERT_TRUE(newRecord->newDriveDesignData);
  // The wire's null becomes 0.0 here, so the stored record can no longer tell an unset factor from
  // a zero one.
  EXPECT_EQ(newRecord->newDriveDesignData->serviceFactorSynchronousBelt, 0.0);
  EXPECT_EQ(newRecord->newDriveDesignData->serviceFactorDriveNId, "");
  EXPECT_EQ(newRecord->newDriveDesignData->driveRShaftUnit, "MilliMeter");
  // Clearing the belts gives a list that exists and is empty, not a null pointer.
  EXPECT_TRUE(newRecord->selectedBelt->empty());
  EXPECT_EQ(newRecord->energySavingsData->energyCost, 0.15);
}

TEST(SavedProjectRecord, CopyTakesEverythingFromTheSavedRecordAndNullsAMissingDesign) {
  DriveHistoryEntity saved;
  // A save of the sample drive yields "TWO_PULLEY", so finding this value in the copy shows that
  // it is taken from the record.
  saved.driveType = "MULTI_PULLEY";
  saved.solutionType = "EXISTING_DRIVE_DESIGN";
  *saved.selectedBelt = {5, 6};
  const auto bare = copyRequestOf(saved, "Copy", "d");
  EXPECT_EQ(bare.driveType, "MULTI_PULLEY");
  EXPECT_EQ(bare.selectedBelt, (std::vector<std::int64_t>{5, 6}));
  // Without energy data the inputs stay unset instead of turning into 0.
  EXPECT_FALSE(bare.energySavingsInput.hoursPerWeek);
  EXPECT_EQ(bare.driveDesignInputs.size(), 25u);
  for (const auto& [key, value] : bare.driveDesignInputs.items()) {
    EXPECT_TRUE(value.is_null()) << key;
  }
  // Only solutionType changes and no design data is present, yet the count goes from 25 keys to
  // 27: the solution type alone picks the key set.
  saved.solutionType = "NEW_DRIVE_DESIGN";
  EXPECT_EQ(copyRequestOf(saved, "Copy", "d").driveDesignInputs.size(), 27u);

  saved.solutionType = "EXISTING_DRIVE_DESIGN";
  saved.existingDriveDesignData = std::make_shared<ExistingDriveDesignData>();
  saved.existingDriveDesignData->centerDistance = 500;
  saved.energySavingsData = std::make_shared<EnergySavingsData>(EnergySavingsData{40, 50, 0.1});
  const auto full = copyRequestOf(saved, "Copy", "d");
  EXPECT_EQ(full.driveDesignInputs["centerDistance"], "500.0");
  EXPECT_EQ(full.energySavingsInput.weeksPerYear, 50.0);
}

TEST(SavedProjectRecord, ChangeDetectionAgainstTheSavedRecord) {
  // Sends the design through the same request and record conversions as a save, so the comparison
  // meets stored values, including nulls turned into defaults.
  const auto savedFrom = [](const DesignOnScreen& in) {
    return unsyncedRecordOf(saveRequestOf("n", "d", in.record()));
  };
  struct Case {
    const char* what;
    std::function<void(DesignOnScreen&)> change;
    // The answer has three states: same, different, and no value when the record lacks its design
    // data.
    std::optional<bool> expected;
  };
  // Belts compare without regard to order or repeats, so {7, 3, 7} equals the saved {3, 7}.
  // Numbers compare without tolerance: 875.50000001 against 875.5 is a change, and NaN differs
  // from the saved load of 10.
  const std::vector<Case> newCases = {
      {"nothing", [](DesignOnScreen&) {}, false},
      {"belts in another order",
       [](DesignOnScreen& in) {
         in.beltCodes = {7, 3, 7};
       },
       false},
      {"another belt", [](DesignOnScreen& in) { in.beltCodes = {3}; }, true},
      {"a speed", [](DesignOnScreen& in) { in.design.driveNSpeed = 875.50000001; }, true},
      {"a unit", [](DesignOnScreen& in) { in.design.fieldToUnitMap->load = PowerUnit::horsepower; },
       true},
      {"energy", [](DesignOnScreen& in) { in.design.hoursPerWeek = 40; }, true},
      {"not a number", [](DesignOnScreen& in) { in.design.engineLoad = NAN; }, true},
  };
  const auto base = newDrive();
  const auto record = savedFrom(base);
  for (const Case& c : newCases) {
    // Each case alters a fresh copy, so one change cannot carry over and hide the result of the
    // next.
    DesignOnScreen now = base;
    c.change(now);
    EXPECT_EQ(designDiffersFromRecord(*record, now.record()), c.expected) << c.what;
  }
  // An unset factor never equals what was stored; a missing unit entry neither.
  DesignOnScreen unset = base;
  unset.design.serviceFactorVBelt.reset();
  // The record is made from this very design, so the answer is true although nothing was edited
  // after the save.
  EXPECT_EQ(designDiffersFromRecord(*savedFrom(unset), unset.record()), true);
  DesignOnScreen noUnit = base;
  noUnit.design.fieldToUnitMap->load.reset();
  EXPECT_EQ(designDiffersFromRecord(*savedFrom(noUnit), noUnit.record()), true);

  const auto existing = existingDrive(DriveDesignType::existingTwoPulleyVBelt);
  const auto existingRecord = savedFrom(existing);
  // The lengths went out as text and were read back as numbers, and they still compare equal to
  // the design.
  EXPECT_EQ(designDiffersFromRecord(*existingRecord, existing.record()), false);
  DesignOnScreen longer = existing;
  longer.design.actualBeltLength = 1612.5;
  EXPECT_EQ(designDiffersFromRecord(*existingRecord, longer.record()), true);

  // The copy shares its data with existingRecord, but reset() lets go of the copy's pointer only,
  // leaving the original whole.
  auto withoutDesign = std::make_shared<DriveHistoryEntity>(*existingRecord);
  withoutDesign->existingDriveDesignData.reset();
  EXPECT_EQ(designDiffersFromRecord(*withoutDesign, existing.record()), std::nullopt);
  // With the energy data gone too, the answer turns from no value to true, so missing energy data
  // outweighs the missing design.
  withoutDesign->energySavingsData.reset();
  EXPECT_EQ(designDiffersFromRecord(*withoutDesign, existing.record()), true);
}

}  // namespace
}  // namespace quorvel
