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
    std::optional<std::string> unit;
    double expected;
  };
  const Case cases[] = {
      {DriveSpecField::load, 10, "Hp", 10 / kHpPerKw},
      {DriveSpecField::load, 10, "kW", 10},
      {DriveSpecField::load, 10, "In", 10},  // a length unit on a load changes nothing
      {DriveSpecField::centerDistance, 10, "In", 254},
      {DriveSpecField::minCCTravelDistance, 3, "In", 76.2},
      {DriveSpecField::maxDriveRWidth, 2, "mm", 2},
      {DriveSpecField::maxDriveNWidth, 2, "Hp", 2},
      {DriveSpecField::maxCCTravelDistance, 7, std::nullopt, 7},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(toCalculationUnit(c.field, c.value, c.unit), c.expected)
        << static_cast<int>(c.field) << " " << c.unit.value_or("(none)");
  }
}

TEST(DriveUnits, AMissingMapOrEntryHasNoUnit) {
  const FieldUnitMap map{{DriveSpecField::load, "Hp"}};
  EXPECT_EQ(unitEntryOf(map, DriveSpecField::load), std::optional<std::string>("Hp"));
  EXPECT_EQ(unitEntryOf(map, DriveSpecField::centerDistance), std::nullopt);
  EXPECT_EQ(unitEntryOf(std::nullopt, DriveSpecField::load), std::nullopt);
}

TEST(DriveUnits, OnlyAnInchVBeltDiameterIsConvertedForTheCalculation) {
  struct Case {
    DriveDesignType type;
    std::string unit;
    double value;
    double expected;
  };
  const Case cases[] = {
      {DriveDesignType::existingTwoPulleyVBelt, "In", 7.87, 7.87 * kMmPerInch},
      {DriveDesignType::existingTwoPulleyVBelt, "mm", 200, 200},
      {DriveDesignType::existingTowPulleySynchronousBelt, "In", 22, 22},  // teeth stay teeth
      {DriveDesignType::newDriveDesign, "In", 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(pulleyForCalculation(c.type, c.unit, c.value), c.expected)
        << static_cast<int>(c.type) << " " << c.unit;
  }
}

TEST(DriveUnits, MillimetresReadBackInTheFieldsUnit) {
  EXPECT_DOUBLE_EQ(fromMillimetres("In", 762), 30);
  EXPECT_DOUBLE_EQ(fromMillimetres("mm", 762), 762);
  EXPECT_DOUBLE_EQ(fromMillimetres("", 762), 762);
}

}  // namespace
}  // namespace quorvel
