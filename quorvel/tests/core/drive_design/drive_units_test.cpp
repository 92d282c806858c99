// Unit look-ups and the conversion of one design input to the calculation's units.
#include "quorvel/drive_design/models/drive_units.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

// Calculation units are millimetres and kilowatts. A value already in them, or one with no unit,
// must come back unchanged.
TEST(DriveUnits, OnlyAnHpLoadAndAnInchLengthAreConverted) {
  struct Case {
    double value;
    std::optional<LengthUnit> unit;
    double expected;
  };
  const Case lengths[] = {
      {10, LengthUnit::inch, 254},
      {3, LengthUnit::inch, 76.2},
      {2, LengthUnit::millimetre, 2},
      {7, std::nullopt, 7},
  };
  for (const Case& c : lengths) {
    EXPECT_DOUBLE_EQ(toCalculationUnit(c.value, c.unit), c.expected) << c.value;
  }
  // 10 hp at about 1.341 hp per kW is about 7.46 kW. The empty case names its optional type
  // because a bare std::nullopt would not tell a power from a length.
  EXPECT_DOUBLE_EQ(toCalculationUnit(10, std::optional(PowerUnit::horsepower)), 10 / kHpPerKw);
  EXPECT_DOUBLE_EQ(toCalculationUnit(10, std::optional(PowerUnit::kilowatt)), 10);
  EXPECT_DOUBLE_EQ(toCalculationUnit(10, std::optional<PowerUnit>()), 10);
}

TEST(DriveUnits, AMissingMapOrEntryHasNoUnit) {
  // The load's unit has its own member. The stray load key among the lengths is there to be
  // ignored.
  const FieldUnitMap map{.load = PowerUnit::horsepower,
                         .lengths = {{DriveSpecField::load, LengthUnit::inch}}};
  EXPECT_EQ(loadEntryOf(map), PowerUnit::horsepower);
  EXPECT_EQ(lengthEntryOf(map, DriveSpecField::centerDistance), std::nullopt);
  // A length entry under the load's key is never read as the load's unit, nor as a length's.
  EXPECT_EQ(lengthEntryOf(map, DriveSpecField::load), std::nullopt);
  EXPECT_EQ(loadEntryOf(std::nullopt), std::nullopt);
  EXPECT_EQ(lengthEntryOf(std::nullopt, DriveSpecField::centerDistance), std::nullopt);
}

// The field holds a diameter or a tooth count depending on the design type, so the unit alone
// cannot decide. 7.87 in becomes 199.898 mm, but 22 teeth marked as inches must not become 558.8.
TEST(DriveUnits, OnlyAnInchVBeltDiameterIsConvertedForTheCalculation) {
  struct Case {
    DriveDesignType type;
    LengthUnit unit;
    double value;
    double expected;
  };
  const Case cases[] = {
      {DriveDesignType::existingTwoPulleyVBelt, LengthUnit::inch, 7.87, 7.87 * kMmPerInch},
      {DriveDesignType::existingTwoPulleyVBelt, LengthUnit::millimetre, 200, 200},
      {DriveDesignType::existingTowPulleySynchronousBelt, LengthUnit::inch, 22,
       22},  // teeth stay teeth
      {DriveDesignType::newDriveDesign, LengthUnit::inch, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(pulleyForCalculation(c.type, c.unit, c.value), c.expected)
        << static_cast<int>(c.type) << " " << static_cast<int>(c.unit);
  }
}

// Inverse direction of the length conversion: 762 / 25.4 = 30.
TEST(DriveUnits, MillimetresReadBackInTheFieldsUnit) {
  EXPECT_DOUBLE_EQ(fromMillimetres(LengthUnit::inch, 762), 30);
  EXPECT_DOUBLE_EQ(fromMillimetres(LengthUnit::millimetre, 762), 762);
}

}  // namespace
}  // namespace quorvel
