// Millimetres and inches, kilowatts and horsepower: the exact values every screen, report and
// saved record has shown so far. A division by the factor is not a multiplication by its reciprocal
// (12.7 mm would be 0.49999999999999994 in), so the values are compared bit for bit.
#include "quorvel/shared/units.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quorvel/belt_results/model/belt_result_cell_item.h"
#include "quorvel/drive_design/models/drive_units.h"
#include "quorvel/pdf/models/report_units.h"

namespace quorvel {
namespace {

TEST(Units, MillimetresToInchesExactlyAndBackWithinAnUlp) {
  struct Case {
    const char* name;
    double mm;
    double inches;
    const char* grid;  // the results grid's inch cell: rounded to two places
  };
  const Case cases[] = {
      {"one millimetre", 1, 0.03937007874015748, "0.04"},
      {"a hundred millimetres", 100, 3.937007874015748, "3.94"},
      {"half an inch", 12.7, 0.5, "0.5"},
      {"the default travel", 65, 2.5590551181102366, "2.56"},
      {"a stock length", 1250, 49.21259842519685, "49.21"},
      {"whole inches", 762, 30, "30.0"},
      {"zero", 0, 0, "0.0"},
      {"negative", -254, -10, "-10.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(millimetresToInches(c.mm), c.inches);
    EXPECT_EQ(fromMillimetres(Unit::inch, c.mm), c.inches);
    EXPECT_EQ(fromMillimetres(Unit::millimetre, c.mm), c.mm);
    EXPECT_DOUBLE_EQ(inchesToMillimetres(c.inches), c.mm);
    EXPECT_DOUBLE_EQ(toMillimetres(Unit::inch, c.inches), c.mm);
    EXPECT_EQ(lengthText(c.mm, true).toStdString(), c.grid);
  }
}

TEST(Units, InchesToMillimetresExactlyAndBackWithinAnUlp) {
  struct Case {
    const char* name;
    double inches;
    double mm;
  };
  const Case cases[] = {
      {"one inch", 1, 25.4},
      {"half an inch", 0.5, 12.7},
      {"the default centre distance", 30, 762},
      {"three inches", 3, 76.19999999999999},
      {"a shown diameter", 7.87, 199.898},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inchesToMillimetres(c.inches), c.mm);
    EXPECT_EQ(toMillimetres(Unit::inch, c.inches), c.mm);
    EXPECT_EQ(toMillimetres(Unit::millimetre, c.inches), c.inches);
    EXPECT_DOUBLE_EQ(millimetresToInches(c.mm), c.inches);
    EXPECT_DOUBLE_EQ(fromMillimetres(Unit::inch, c.mm), c.inches);
  }
}

// The form's load, the calculation's kilowatts and the report's power text convert by one factor.
TEST(Units, KilowattsAndHorsepowerByOneFactor) {
  struct Case {
    const char* name;
    double kilowatts;
    double horsepower;
    const char* report;  // the report's power text in "Hp", two decimals
  };
  const Case cases[] = {
      {"one kilowatt", 1, 1.34102, "1.34 Hp"},
      {"the example load", 7.5, 10.05765, "10.06 Hp"},
      {"ten horsepower", 7.457010335416324, 10, "10.00 Hp"},
      {"zero", 0, 0, "0.00 Hp"},
  };
  ReportUnits report;
  report.power = QStringLiteral("Hp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(kilowattsToHorsepower(c.kilowatts), c.horsepower);
    EXPECT_DOUBLE_EQ(horsepowerToKilowatts(c.horsepower), c.kilowatts);
    EXPECT_EQ(toCalculationUnit(DriveSpecField::load, c.horsepower, Unit::horsepower),
              horsepowerToKilowatts(c.horsepower));
    EXPECT_EQ(toCalculationUnit(DriveSpecField::load, c.kilowatts, Unit::kilowatt), c.kilowatts);
    EXPECT_EQ(report.powerText(c.kilowatts, 2).toStdString(), c.report);
  }
}

// A unit is named by exactly one text at each edge that speaks it; any other text names none and
// is refused there, never read as millimetres.
TEST(Units, EachEdgeNamesAUnitByItsOwnTextsOnly) {
  struct Case {
    const char* text;
    std::optional<Unit> form;     // the form's unit selectors
    std::optional<Unit> profile;  // the profile's "dimension" and "power"
  };
  const Case cases[] = {
      {"mm", Unit::millimetre, std::nullopt},
      {"In", Unit::inch, std::nullopt},
      {"kW", Unit::kilowatt, std::nullopt},
      {"Hp", Unit::horsepower, std::nullopt},
      {"Millimetre", std::nullopt, Unit::millimetre},
      {"Inches", std::nullopt, Unit::inch},
      {"Kilowatts", std::nullopt, Unit::kilowatt},
      {"Horsepower", std::nullopt, Unit::horsepower},
      {"in", std::nullopt, std::nullopt},
      {"Inch", std::nullopt, std::nullopt},
      {"Mm", std::nullopt, std::nullopt},
      {"MilliMeter", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(unitFromText(c.text), c.form);
    const std::optional<Unit> profile = lengthUnitFromProfile(c.text)
                                            ? lengthUnitFromProfile(c.text)
                                            : powerUnitFromProfile(c.text);
    EXPECT_EQ(profile, c.profile);
    if (c.form) {
      EXPECT_EQ(unitText(*c.form), c.text);
    }
  }
  // The profile's units are each of their own kind.
  EXPECT_EQ(lengthUnitFromProfile("Kilowatts"), std::nullopt);
  EXPECT_EQ(powerUnitFromProfile("Inches"), std::nullopt);
}

}  // namespace
}  // namespace quorvel
