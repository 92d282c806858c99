// Unit look-ups and the conversion of one design input to the calculation's units.
#include "drive_design/models/drive_units.h"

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

}  // namespace
}  // namespace quorvel
