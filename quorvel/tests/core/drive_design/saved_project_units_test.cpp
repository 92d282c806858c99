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
       {{F::load, "kW"},
        {F::centerDistance, "mm"},
        {F::minCCTravelDistance, "In"},
        {F::maxCCTravelDistance, "In"},
        {F::maxDriveRDiameter, "mm"},
        {F::maxDriveNDiameter, "mm"},
        {F::maxDriveRWidth, "In"},
        {F::maxDriveNWidth, "In"},
        {F::driveShaftSize, "In"},
        {F::driveRDiameter, "mm"},
        {F::driveNDiameter, "mm"},
        {F::beltWidth, "mm"}}},
      {"no stored units: the profile's",
       old,
       "Millimetre",
       "Kilowatts",
       {{F::load, "kW"},
        {F::centerDistance, "mm"},
        {F::minCCTravelDistance, "mm"},
        {F::maxCCTravelDistance, "mm"},
        {F::maxDriveRDiameter, "mm"},
        {F::maxDriveNDiameter, "mm"},
        {F::maxDriveRWidth, "mm"},
        {F::maxDriveNWidth, "mm"},
        {F::driveShaftSize, "mm"},
        {F::driveRDiameter, "mm"},
        {F::driveNDiameter, "mm"},
        {F::beltWidth, "mm"}}},
      {"no units and no profile: inches and Hp",
       old,
       std::nullopt,
       "Watts",
       {{F::load, "Hp"},
        {F::centerDistance, "In"},
        {F::minCCTravelDistance, "In"},
        {F::maxCCTravelDistance, "In"},
        {F::maxDriveRDiameter, "In"},
        {F::maxDriveNDiameter, "In"},
        {F::maxDriveRWidth, "In"},
        {F::maxDriveNWidth, "In"},
        {F::driveShaftSize, "In"},  // no shaft unit stored: the profile's, as for the others
        {F::driveRDiameter, "In"},
        {F::driveNDiameter, "In"},
        {F::beltWidth, "In"}}},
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
    const char* expected;
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"Inch", "Inch", "Millimetre", "In", {}},
      {"MilliMeter", "MilliMeter", "Inches", "mm", {}},
      {"", "", "Inches", "In", {}},
      {"", "", "Millimetre", "mm", {}},
      {"cm", "cm", "Inches", "In", {"cm"}},
      {"<b>big</b>", "MilliMeter", "Millimetre", "mm", {"<b>big</b>"}},
      {"Inch", "inch", "Millimetre", "In", {"inch"}},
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
  auto everyLength = [](const std::string& unit, const std::string& power) {
    FieldUnitMap map;
    for (int f = 0; f <= static_cast<int>(F::beltWidth); ++f) map[static_cast<F>(f)] = unit;
    map[F::load] = power;
    return map;
  };
  FieldUnitMap storedMap = everyLength("mm", "kW");
  storedMap[F::centerDistance] = "In";
  storedMap[F::driveRDiameter] = "In";
  storedMap[F::driveNDiameter] = "In";
  storedMap[F::beltWidth] = "In";
  const Case cases[] = {
      {"stored units win over the profile", stored, "Millimetre", "Horsepower", storedMap},
      {"empty units: the profile's", emptyOptionals, "Millimetre", "Kilowatts",
       everyLength("mm", "kW")},
      {"missing units: the profile's", old, "Millimetre", std::nullopt, everyLength("mm", "Hp")},
      {"no profile either: inches and Hp", old, std::nullopt, std::nullopt,
       everyLength("In", "Hp")},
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
