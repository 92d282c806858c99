// Unit look-ups and the conversion of one design input to the calculation's units.
#include "quorvel/drive_design/models/drive_units.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

TEST(DriveUnits, OnlyAnHpLoadAndAnInchLengthAreConverted) {
  struct Case {
    DriveSpecField field;
    double value;
    std::optional<Unit> unit;
    double expected;
  };
  const Case cases[] = {
      {DriveSpecField::load, 10, Unit::horsepower, 10 / kHpPerKw},
      {DriveSpecField::load, 10, Unit::kilowatt, 10},
      {DriveSpecField::load, 10, Unit::inch, 10},  // a length unit on a load changes nothing
      {DriveSpecField::centerDistance, 10, Unit::inch, 254},
      {DriveSpecField::minCCTravelDistance, 3, Unit::inch, 76.2},
      {DriveSpecField::maxDriveRWidth, 2, Unit::millimetre, 2},
      {DriveSpecField::maxDriveNWidth, 2, Unit::horsepower, 2},
      {DriveSpecField::maxCCTravelDistance, 7, std::nullopt, 7},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(toCalculationUnit(c.field, c.value, c.unit), c.expected)
        << static_cast<int>(c.field) << " " << (c.unit ? static_cast<int>(*c.unit) : -1);
  }
}

TEST(DriveUnits, AMissingMapOrEntryHasNoUnit) {
  const FieldUnitMap map{{DriveSpecField::load, Unit::horsepower}};
  EXPECT_EQ(unitEntryOf(map, DriveSpecField::load), std::optional<Unit>(Unit::horsepower));
  EXPECT_EQ(unitEntryOf(map, DriveSpecField::centerDistance), std::nullopt);
  EXPECT_EQ(unitEntryOf(std::nullopt, DriveSpecField::load), std::nullopt);
}

TEST(DriveUnits, OnlyAnInchVBeltDiameterIsConvertedForTheCalculation) {
  struct Case {
    DriveDesignType type;
    Unit unit;
    double value;
    double expected;
  };
  const Case cases[] = {
      {DriveDesignType::existingTwoPulleyVBelt, Unit::inch, 7.87, 7.87 * kMmPerInch},
      {DriveDesignType::existingTwoPulleyVBelt, Unit::millimetre, 200, 200},
      {DriveDesignType::existingTowPulleySynchronousBelt, Unit::inch, 22, 22},  // teeth stay teeth
      {DriveDesignType::newDriveDesign, Unit::inch, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(pulleyForCalculation(c.type, c.unit, c.value), c.expected)
        << static_cast<int>(c.type) << " " << static_cast<int>(c.unit);
  }
}

TEST(DriveUnits, MillimetresReadBackInTheFieldsUnit) {
  EXPECT_DOUBLE_EQ(fromMillimetres(Unit::inch, 762), 30);
  EXPECT_DOUBLE_EQ(fromMillimetres(Unit::millimetre, 762), 762);
}

}  // namespace
}  // namespace quorvel
