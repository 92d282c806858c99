#include "drive_design/models/numeric_input.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(NumericInput, EditFilter) {
  struct Case {
    const char* previous;
    const char* proposed;
    const char* kept;
  };
  for (const Case& c : {
           Case{"1", "1,5", "15"},
           Case{"12.5", "12.5.", "12.5"},
           Case{"", "a1b.2", "1.2"},
           Case{"123456789", "12345678901", "1234567890"},
           Case{"1234567890", "12345678901", "1234567890"},
           Case{"12", "", ""},
           Case{"", ".", "."},
           Case{"", "-5", "5"},
       }) {
    EXPECT_EQ(filterNumericEdit(c.previous, c.proposed), QString(c.kept)) << c.proposed;
  }
}

TEST(NumericInput, NormalisationOnFocusLoss) {
  struct Case {
    const char* text;
    const char* normalised;
  };
  for (const Case& c :
       {Case{"12", "12.0"}, Case{"12.", "12.0"}, Case{"0012", "12.0"}, Case{"0", "0.0"},
        Case{"12.5", "12.5"}, Case{".5", ".5"}, Case{"", ""}, Case{".", "."},
        Case{"1234567890", "1234567890.0"}, Case{"1,750", "1,750"}}) {
    EXPECT_EQ(normaliseDecimal(c.text), QString(c.normalised)) << c.text;
  }
}

TEST(NumericInput, TextsThatAreNoNumberSendNoValue) {
  EXPECT_FALSE(parseFieldNumber(""));
  EXPECT_FALSE(parseFieldNumber("."));
  EXPECT_FALSE(parseFieldNumber("1,750"));
  EXPECT_EQ(parseFieldNumber("12.0"), 12.0);
  EXPECT_EQ(parseFieldNumber(".5"), 0.5);
}

}  // namespace
}  // namespace quorvel

#include "drive_design/models/proceed_checks.h"

namespace quorvel {
namespace {

TEST(ProceedChecks, MotorSpeedWindowsIncludeTheirBounds) {
  for (double rpm : {850.0, 900.0, 1140.0, 1200.0, 1725.0, 1750.0, 1800.0, 3450.0, 3600.0}) {
    EXPECT_TRUE(isStandardMotorSpeed(rpm)) << rpm;
  }
  for (double rpm : {849.0, 901.0, 1139.0, 1201.0, 1724.0, 1801.0, 3449.0, 3601.0, 0.0, -900.0}) {
    EXPECT_FALSE(isStandardMotorSpeed(rpm)) << rpm;
  }
}

}  // namespace
}  // namespace quorvel
