#include "calculation/math_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "util/number_text.h"

namespace quorvane {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MathUtils, RoundDecimalTakesHalvesAwayFromZero) {
  struct Case {
    double value;
    double expected;
  };
  const Case cases[] = {
      {0.05, 0.1},   {2.25, 2.3},   {-2.25, -2.3},  {0.04999, 0.0},
      {-0.05, -0.1}, {12.34, 12.3}, {12.35, 12.4},  // 12.35 * 10 rounds to the tie 123.5 in binary
      {1.45, 1.5},  // scaled before rounding, unlike fixed-point text
      {0.0, 0.0},    {7.0, 7.0},    {1e300, 1e300}, {-4.5e15, -4.5e15},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MathUtils::roundDecimal(c.value), c.expected) << c.value;
  }
}

TEST(MathUtils, RoundDecimalRejectsNonFiniteValues) {
  for (double v : {kNaN, kInf, -kInf}) {
    EXPECT_THROW(MathUtils::roundDecimal(v), NonFiniteValueError) << v;
  }
}

TEST(MathUtils, RoundPlacesRoundsTheExactBinaryValue) {
  struct Case {
    double value;
    int places;
    double expected;
  };
  const Case cases[] = {
      {1.23456789012, 8, 1.23456789},
      {0.125, 2, 0.13},    // exact binary tie goes away from zero
      {-0.125, 2, -0.13},  // on both sides
      {2.5, 0, 3.0},
      {-2.5, 0, -3.0},
      {1.005, 2, 1.0},  // just below the tie in binary
      {1.45, 1, 1.4},   // just below the tie in binary
      {123.456, 3, 123.456},
      {359.99999, 3, 360.0},
      {0.1 + 0.2, 20, 0.30000000000000004},
      {1e22, 8, 1e22},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MathUtils::roundPlaces(c.value, c.places), c.expected)
        << c.value << " to " << c.places;
  }
}

TEST(MathUtils, RoundPlacesKeepsNonFiniteValuesAndChecksPlaces) {
  EXPECT_TRUE(std::isnan(MathUtils::roundPlaces(kNaN, 8)));
  EXPECT_EQ(MathUtils::roundPlaces(kInf, 8), kInf);
  EXPECT_EQ(MathUtils::roundPlaces(-kInf, 3), -kInf);
  EXPECT_THROW(MathUtils::roundPlaces(1.0, -1), std::invalid_argument);
  EXPECT_THROW(MathUtils::roundPlaces(1.0, 21), std::invalid_argument);
}

TEST(MathUtils, ConvertFractionToDouble) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"1 3/8", 1.375}, {"1 15/16", 1.9375}, {"3/8", 0.375},     {"25", 25.0},
      {"-1", -1.0},     {"2.5", 2.5},        {"1 3/8 x", 1.375},  // parts after two ignored
      {"3/8/5", 0.375},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MathUtils::convertFractionToDouble(c.text), c.expected) << c.text;
  }
}

TEST(MathUtils, ConvertFractionToDoubleRejectsMalformedParts) {
  for (const char* text : {"abc", "1 3/", "1  3/8", "1 3", "/8", "x/8", " 3/8", "", "1 a/8"}) {
    EXPECT_THROW(MathUtils::convertFractionToDouble(text), NumberFormatError) << text;
  }
}

}  // namespace
}  // namespace quorvane
