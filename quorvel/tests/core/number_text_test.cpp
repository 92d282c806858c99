// The application's number texts, kind by kind: the machine texts of number_text.h and the
// report pages' forms built on them.
#include "quorvel/shared/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "quorvel/pdf/models/report_number_text.h"

namespace quorvel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(NumberText, DecimalTextIsTheShortestRoundTripWithItsExponentBounds) {
  const std::pair<double, const char*> cases[] = {
      {800, "800.0"},
      {100000, "100000.0"},
      {62.5, "62.5"},
      {-3, "-3.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {999999999999999900000.0, "999999999999999900000.0"},  // the largest below 1e21
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {-2.5e300, "-2.5e+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {0.000001, "0.000001"},
      {0.0000012345, "0.0000012345"},
      {9.99e-7, "9.99e-7"},
      {1e-7, "1e-7"},
      {5e-324, "5e-324"},
      {kNaN, "NaN"},
      {kInfinity, "Infinity"},
      {-kInfinity, "-Infinity"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(decimalText(value), text) << text;
}

TEST(NumberText, FixedTextRoundsTheExactValueAndExactTiesAwayFromZero) {
  const std::tuple<double, int, const char*> cases[] = {
      {12, 2, "12.00"},
      {0.125, 2, "0.13"},  // exact ties
      {-0.125, 2, "-0.13"},
      {0.0625, 3, "0.063"},
      {1.0625, 3, "1.063"},
      {0.3125, 3, "0.313"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {4503599627370495.5, 0, "4503599627370496"},
      {999.5, 0, "1000"},
      {9.995, 2, "9.99"},  // just below the tie in binary
      {2.675, 2, "2.67"},
      {1.005, 2, "1.00"},
      {0.005, 2, "0.01"},  // just above
      {71.6, 2, "71.60"},
      {0.1, 20, "0.10000000000000000555"},
      {-0.001, 2, "-0.00"},  // a negative value keeps its sign
      {-0.0, 2, "-0.00"},
      {5e-324, 2, "0.00"},
      {999999999999999900000.0, 1, "999999999999999868928.0"},
      {1e21, 2, "1e+21"},
      {kNaN, 2, "NaN"},
      {-kInfinity, 2, "-Infinity"},
  };
  for (const auto& [value, decimals, text] : cases) {
    EXPECT_EQ(fixedText(value, decimals), text) << value << " to " << decimals;
  }
  EXPECT_THROW(fixedText(1, -1), std::invalid_argument);
  EXPECT_THROW(fixedText(1, 21), std::invalid_argument);
}

TEST(NumberText, WholeTextRoundsHalvesAwayAndZeroHasNoSign) {
  const std::pair<double, const char*> cases[] = {
      {72, "72"},
      {84.5, "85"},
      {84.49999, "84"},
      {-0.4, "0"},
      {-0.0, "0"},
      {-0.5, "-1"},
      {-2.5, "-3"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {kNaN, "NaN"},
      {kInfinity, "Infinity"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(wholeText(value), text) << text;
}

// The report pages print 0 for a value that is not a number, and otherwise the rules above.
TEST(ReportNumberTextTest, PlainFixedAndWholeTexts) {
  const std::tuple<double, QString, QString, QString> cases[] = {
      {12, "12.0", "12.00", "12"},     {0.125, "0.125", "0.13", "0"},
      {2.5, "2.5", "2.50", "3"},       {-2.5, "-2.5", "-2.50", "-3"},
      {71.6, "71.6", "71.60", "72"},   {1e21, "1e+21", "1e+21", "1e+21"},
      {std::nan(""), "NaN", "0", "0"},
  };
  for (const auto& [value, plain, fixed2, whole] : cases) {
    EXPECT_EQ(report_numbers::plain(value), plain);
    EXPECT_EQ(report_numbers::fixed(value, 2), fixed2);
    EXPECT_EQ(report_numbers::whole(value), whole);
  }
}

}  // namespace
}  // namespace quorvel
