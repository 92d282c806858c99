// The units of a reopened saved project: the record's, else the profile's.
#include "quorvel/drive_design/models/saved_project_units.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using F = DriveSpecField;

TEST(SavedProjectUnits, ANewDriveTakesItsStoredUnitsAndTheProfileForTheRest) {
  struct Case {
    const char* name;
    NewDriveDesignData record;
    std::optional<std::string> dimension, power;
    FieldUnitMap expected;
  };
  NewDriveDesignData stored;
  stored.powerLoadUnit = "kW";
  stored.centerDistanceUnit = "mm";
  stored.cCTravelDistanceUnit = "In";
  stored.maxDriveDiameterUnit = "mm";
  stored.maxDriveWidthUnit = "In";
  stored.driveRShaftUnit = "Inch";
  const NewDriveDesignData old;  // an older record: no unit texts at all
  const Case cases[] = {
      {"stored units win over the profile",
       stored,
       "Millimetre",
       "Horsepower",
       {{F::load, Unit::kilowatt},
        {F::centerDistance, Unit::millimetre},
        {F::minCCTravelDistance, Unit::inch},
        {F::maxCCTravelDistance, Unit::inch},
        {F::maxDriveRDiameter, Unit::millimetre},
        {F::maxDriveNDiameter, Unit::millimetre},
        {F::maxDriveRWidth, Unit::inch},
        {F::maxDriveNWidth, Unit::inch},
        {F::driveShaftSize, Unit::inch},
        {F::driveRDiameter, Unit::millimetre},
        {F::driveNDiameter, Unit::millimetre},
        {F::beltWidth, Unit::millimetre}}},
      {"no stored units: the profile's",
       old,
       "Millimetre",
       "Kilowatts",
       {{F::load, Unit::kilowatt},
        {F::centerDistance, Unit::millimetre},
        {F::minCCTravelDistance, Unit::millimetre},
        {F::maxCCTravelDistance, Unit::millimetre},
        {F::maxDriveRDiameter, Unit::millimetre},
        {F::maxDriveNDiameter, Unit::millimetre},
        {F::maxDriveRWidth, Unit::millimetre},
        {F::maxDriveNWidth, Unit::millimetre},
        {F::driveShaftSize, Unit::millimetre},
        {F::driveRDiameter, Unit::millimetre},
        {F::driveNDiameter, Unit::millimetre},
        {F::beltWidth, Unit::millimetre}}},
      {"no units and no profile: inches and Hp",
       old,
       std::nullopt,
       "Watts",
       {{F::load, Unit::horsepower},
        {F::centerDistance, Unit::inch},
        {F::minCCTravelDistance, Unit::inch},
        {F::maxCCTravelDistance, Unit::inch},
        {F::maxDriveRDiameter, Unit::inch},
        {F::maxDriveNDiameter, Unit::inch},
        {F::maxDriveRWidth, Unit::inch},
        {F::maxDriveNWidth, Unit::inch},
        {F::driveShaftSize, Unit::inch},  // no shaft unit stored: the profile's, as for the others
        {F::driveRDiameter, Unit::inch},
        {F::driveNDiameter, Unit::inch},
        {F::beltWidth, Unit::inch}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restoredUnitsOf(c.record, c.dimension, c.power), c.expected) << c.name;
  }
}

// The shaft sizes' unit is stored as "Inch" or "MilliMeter"; anything else falls back to the
// profile's length unit like every other unit, and a text that is not empty is named.
TEST(SavedProjectUnits, AShaftUnitItDoesNotKnowFallsBackToTheProfileAndIsNamed) {
  struct Case {
    const char* driveR;
    const char* driveN;
    std::optional<std::string> dimension;
    Unit expected;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"Inch", "Inch", "Millimetre", Unit::inch, {}},
      {"MilliMeter", "MilliMeter", "Inches", Unit::millimetre, {}},
      {"", "", "Inches", Unit::inch, {}},
      {"", "", "Millimetre", Unit::millimetre, {}},
      {"cm", "cm", "Inches", Unit::inch, {"cm"}},
      {"<b>big</b>", "MilliMeter", "Millimetre", Unit::millimetre, {"<b>big</b>"}},
      {"Inch", "inch", "Millimetre", Unit::inch, {"inch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driveR) + " / " + c.driveN);
    NewDriveDesignData record;
    record.powerLoadUnit = "kW";
    record.centerDistanceUnit = "mm";
    record.cCTravelDistanceUnit = "mm";
    record.maxDriveDiameterUnit = "mm";
    record.maxDriveWidthUnit = "mm";
    record.driveRShaftUnit = c.driveR;
    record.driveNShaftUnit = c.driveN;
    std::vector<std::string> unknown;
    const FieldUnitMap map = restoredUnitsOf(record, c.dimension, "Kilowatts", &unknown);
    EXPECT_EQ(map.at(F::driveShaftSize), c.expected);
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
  ExistingDriveDesignData stored;
  stored.powerLoadUnit = "kW";
  stored.distanceOrBeltLengthCalculationTypeUnit = "In";
  stored.driveDiameterUnit = "In";
  stored.beltWidthUnit = "In";
  ExistingDriveDesignData emptyOptionals;
  emptyOptionals.driveDiameterUnit = "";
  emptyOptionals.beltWidthUnit = "";
  const ExistingDriveDesignData old;  // no optional units at all
  auto everyLength = [](Unit unit, Unit power) {
    FieldUnitMap map;
    for (int f = 0; f <= static_cast<int>(F::beltWidth); ++f) map[static_cast<F>(f)] = unit;
    map[F::load] = power;
    return map;
  };
  FieldUnitMap storedMap = everyLength(Unit::millimetre, Unit::kilowatt);
  storedMap[F::centerDistance] = Unit::inch;
  storedMap[F::driveRDiameter] = Unit::inch;
  storedMap[F::driveNDiameter] = Unit::inch;
  storedMap[F::beltWidth] = Unit::inch;
  const Case cases[] = {
      {"stored units win over the profile", stored, "Millimetre", "Horsepower", storedMap},
      {"empty units: the profile's", emptyOptionals, "Millimetre", "Kilowatts",
       everyLength(Unit::millimetre, Unit::kilowatt)},
      {"missing units: the profile's", old, "Millimetre", std::nullopt,
       everyLength(Unit::millimetre, Unit::horsepower)},
      {"no profile either: inches and Hp", old, std::nullopt, std::nullopt,
       everyLength(Unit::inch, Unit::horsepower)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restoredUnitsOf(c.record, c.dimension, c.power), c.expected) << c.name;
  }
}

TEST(SavedProjectUnits, StoredChoicesReadBackAsTheFormsTexts) {
  EXPECT_EQ(adjustableDriveOf(1), "DriveN");
  EXPECT_EQ(adjustableDriveOf(0), "DriveR");
  EXPECT_EQ(adjustableDriveOf(7), "DriveR");
  EXPECT_EQ(driveDirectionOf(true), "Clockwise");
  EXPECT_EQ(driveDirectionOf(false), "Counter-Clockwise");
}

}  // namespace
}  // namespace quorvel
