// The units of a reopened saved project: the record's, else the profile's.
#include "quorvel/drive_design/models/saved_project_units.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using F = DriveSpecField;

// Each row compares a whole FieldUnitMap, so a length entry too many or too few fails as surely as
// a wrong unit. One unit text of the record can serve several fields: "In" in cCTravelDistanceUnit
// must reach both minCCTravelDistance and maxCCTravelDistance.
TEST(SavedProjectUnits, ANewDriveTakesItsStoredUnitsAndTheProfileForTheRest) {
  struct Case {
    const char* name;
    NewDriveDesignData record;
    std::optional<std::string> dimension, power;
    FieldUnitMap expected;
  };
  // Units are mixed on purpose, so a field that read its neighbour's text would show.
  // driveNShaftUnit stays unset, and driveShaftSize must still come out as inches from
  // driveRShaftUnit alone. The record sets no unit for driveRDiameter, driveNDiameter or
  // beltWidth, so these three take the profile's millimetres in the first row.
  NewDriveDesignData stored;
  stored.powerLoadUnit = "kW";
  stored.centerDistanceUnit = "mm";
  stored.cCTravelDistanceUnit = "In";
  stored.maxDriveDiameterUnit = "mm";
  stored.maxDriveWidthUnit = "In";
  stored.driveRShaftUnit = "Inch";
  const NewDriveDesignData old;  // an older record: no unit texts at all
  // In the last row "Watts" is no load unit the function takes, so the load ends as horsepower,
  // while the absent dimension gives inches. The second row shows the profile's "Kilowatts" being
  // used once the record has no load unit.
  const Case cases[] = {
      {"stored units win over the profile",
       stored,
       "Millimetre",
       "Horsepower",
       {PowerUnit::kilowatt,
        {{F::centerDistance, LengthUnit::millimetre},
         {F::minCCTravelDistance, LengthUnit::inch},
         {F::maxCCTravelDistance, LengthUnit::inch},
         {F::maxDriveRDiameter, LengthUnit::millimetre},
         {F::maxDriveNDiameter, LengthUnit::millimetre},
         {F::maxDriveRWidth, LengthUnit::inch},
         {F::maxDriveNWidth, LengthUnit::inch},
         {F::driveShaftSize, LengthUnit::inch},
         {F::driveRDiameter, LengthUnit::millimetre},
         {F::driveNDiameter, LengthUnit::millimetre},
         {F::beltWidth, LengthUnit::millimetre}}}},
      {"no stored units: the profile's",
       old,
       "Millimetre",
       "Kilowatts",
       {PowerUnit::kilowatt,
        {{F::centerDistance, LengthUnit::millimetre},
         {F::minCCTravelDistance, LengthUnit::millimetre},
         {F::maxCCTravelDistance, LengthUnit::millimetre},
         {F::maxDriveRDiameter, LengthUnit::millimetre},
         {F::maxDriveNDiameter, LengthUnit::millimetre},
         {F::maxDriveRWidth, LengthUnit::millimetre},
         {F::maxDriveNWidth, LengthUnit::millimetre},
         {F::driveShaftSize, LengthUnit::millimetre},
         {F::driveRDiameter, LengthUnit::millimetre},
         {F::driveNDiameter, LengthUnit::millimetre},
         {F::beltWidth, LengthUnit::millimetre}}}},
      {"no units and no profile: inches and Hp",
       old,
       std::nullopt,
       "Watts",
       {PowerUnit::horsepower,
        {{F::centerDistance, LengthUnit::inch},
         {F::minCCTravelDistance, LengthUnit::inch},
         {F::maxCCTravelDistance, LengthUnit::inch},
         {F::maxDriveRDiameter, LengthUnit::inch},
         {F::maxDriveNDiameter, LengthUnit::inch},
         {F::maxDriveRWidth, LengthUnit::inch},
         {F::maxDriveNWidth, LengthUnit::inch},
         {F::driveShaftSize,
          LengthUnit::inch},  // no shaft unit stored: the profile's, as for the others
         {F::driveRDiameter, LengthUnit::inch},
         {F::driveNDiameter, LengthUnit::inch},
         {F::beltWidth, LengthUnit::inch}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restoredUnitsOf(c.record, c.dimension, c.power), c.expected) << c.name;
  }
}

// The shaft sizes' unit is stored as "Inch" or "MilliMeter"; anything else falls back to the
// profile's length unit like every other unit, and a text that is not empty is named.
TEST(SavedProjectUnits, AShaftUnitItDoesNotKnowFallsBackToTheProfileAndIsNamed) {
  // named is the exact list of texts to be reported, in order; an empty list demands that nothing
  // is reported.
  struct Case {
    const char* driveR;
    const char* driveN;
    std::optional<std::string> dimension;
    LengthUnit expected;
    std::vector<std::string> named;
  };
  // "cm" on both shafts is named once, not twice. In the last row driveR's "Inch" settles the
  // unit, yet driveN's "inch" is still named, so the match is case-sensitive and both texts are
  // looked at even when the first one is enough. In the markup row driveN's "MilliMeter" and the
  // profile agree on millimetres.
  const Case cases[] = {
      {"Inch", "Inch", "Millimetre", LengthUnit::inch, {}},
      {"MilliMeter", "MilliMeter", "Inches", LengthUnit::millimetre, {}},
      {"", "", "Inches", LengthUnit::inch, {}},
      {"", "", "Millimetre", LengthUnit::millimetre, {}},
      {"cm", "cm", "Inches", LengthUnit::inch, {"cm"}},
      {"<b>big</b>", "MilliMeter", "Millimetre", LengthUnit::millimetre, {"<b>big</b>"}},
      {"Inch", "inch", "Millimetre", LengthUnit::inch, {"inch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driveR) + " / " + c.driveN);
    NewDriveDesignData record;
    // The other units all hold known texts, so whatever ends up in unknown can come only from the
    // two shaft texts.
    record.powerLoadUnit = "kW";
    record.centerDistanceUnit = "mm";
    record.cCTravelDistanceUnit = "mm";
    record.maxDriveDiameterUnit = "mm";
    record.maxDriveWidthUnit = "mm";
    record.driveRShaftUnit = c.driveR;
    record.driveNShaftUnit = c.driveN;
    // Declared inside the loop so that each row starts with an empty list; texts from an earlier
    // row would break the exact comparison below.
    std::vector<std::string> unknown;
    const FieldUnitMap map = restoredUnitsOf(record, c.dimension, "Kilowatts", &unknown);
    EXPECT_EQ(map.lengths.at(F::driveShaftSize), c.expected);
    EXPECT_EQ(unknown, c.named);
  }
}

TEST(SavedProjectUnits, AnExistingDriveTakesItsStoredUnitsAndTheProfileForTheRest) {
  struct Case {
    const char* name;
    ExistingDriveDesignData record;
    std::optional<std::string> dimension, power;
    FieldUnitMap expected;
  };
  // distanceOrBeltLengthCalculationTypeUnit is the source for centerDistance, and
  // driveDiameterUnit serves both driveRDiameter and driveNDiameter. All three lengths are stored
  // in inches against a millimetre profile, so a fallback used by mistake would show.
  ExistingDriveDesignData stored;
  stored.powerLoadUnit = "kW";
  stored.distanceOrBeltLengthCalculationTypeUnit = "In";
  stored.driveDiameterUnit = "In";
  stored.beltWidthUnit = "In";
  // An optional that holds an empty text is a different state from one that is not set, as in old
  // below. Both must lead to the profile's unit.
  ExistingDriveDesignData emptyOptionals;
  emptyOptionals.driveDiameterUnit = "";
  emptyOptionals.beltWidthUnit = "";
  const ExistingDriveDesignData old;  // no optional units at all
  auto everyLength = [](LengthUnit unit, PowerUnit power) {
    FieldUnitMap map;
    // Counts from 1 up to beltWidth, so it relies on the field values having no gaps and on
    // beltWidth being the last length. A length field added after beltWidth would be missing from
    // the expected maps until this bound moves.
    for (int f = 1; f <= static_cast<int>(F::beltWidth); ++f) map.lengths[static_cast<F>(f)] = unit;
    map.load = power;
    return map;
  };
  // Starts from the profile's millimetres and overrides just the four fields the record has units
  // for. The rest, driveShaftSize among them, must stay in millimetres although an existing drive
  // stores no unit for them.
  FieldUnitMap storedMap = everyLength(LengthUnit::millimetre, PowerUnit::kilowatt);
  storedMap.lengths[F::centerDistance] = LengthUnit::inch;
  storedMap.lengths[F::driveRDiameter] = LengthUnit::inch;
  storedMap.lengths[F::driveNDiameter] = LengthUnit::inch;
  storedMap.lengths[F::beltWidth] = LengthUnit::inch;
  // The length and load fallbacks are independent: the third row has a profile dimension but no
  // profile power, and must give millimetres together with horsepower.
  const Case cases[] = {
      {"stored units win over the profile", stored, "Millimetre", "Horsepower", storedMap},
      {"empty units: the profile's", emptyOptionals, "Millimetre", "Kilowatts",
       everyLength(LengthUnit::millimetre, PowerUnit::kilowatt)},
      {"missing units: the profile's", old, "Millimetre", std::nullopt,
       everyLength(LengthUnit::millimetre, PowerUnit::horsepower)},
      {"no profile either: inches and Hp", old, std::nullopt, std::nullopt,
       everyLength(LengthUnit::inch, PowerUnit::horsepower)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restoredUnitsOf(c.record, c.dimension, c.power), c.expected) << c.name;
  }
}

TEST(SavedProjectUnits, StoredChoicesReadBackAsTheFormsTexts) {
  // Of the three indexes tried, 1 alone gives "DriveN"; 7 stands for an index outside the expected
  // pair and must give "DriveR", not fail.
  EXPECT_EQ(adjustableDriveOf(1), "DriveN");
  EXPECT_EQ(adjustableDriveOf(0), "DriveR");
  EXPECT_EQ(adjustableDriveOf(7), "DriveR");
  EXPECT_EQ(driveDirectionOf(true), "Clockwise");
  EXPECT_EQ(driveDirectionOf(false), "Counter-Clockwise");
}

}  // namespace
}  // namespace quorvel
