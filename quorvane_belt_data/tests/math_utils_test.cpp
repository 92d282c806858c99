#include "quorvane_belt_data/calculation/math_utils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "quorvane_belt_data/util/number_text.h"
#include "support/float_values.h"

namespace quorvane {
namespace {

using test_values::kInf;
using test_values::kNaN;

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

// The arithmetic route must give the very double the decimal-text route gives: compared bit for
// bit over a large table of values at every number of places, with exact binary ties, values a
// hair either side of a decimal tie, and magnitudes up to beyond 2^52.
TEST(MathUtils, RoundPlacesEqualsTheDecimalTextRouteBitForBit) {
  const auto textRoute = [](double value, int places) {
    return parseStrict(formatFixed(value, places));
  };
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  std::vector<double> values{0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.5,
                             2.5,
                             0.125,
                             -0.125,
                             0.375,
                             1.005,
                             1.45,
                             2.675,
                             1e-7,
                             5e-324,
                             0x1p52,
                             0x1p52 + 1,
                             0x1p53,
                             1e15 + 0.5,
                             4503599627370495.5,
                             1e20,
                             1e21,
                             123456789.125,
                             0.3000000000000000444};
  // Exact binary ties at each number of places: odd multiples of 2^-k for small k.
  for (int k = 1; k <= 12; ++k) {
    for (int m = 1; m < 4000; m += 2) values.push_back(std::ldexp(m, -k));
  }
  // Decimal ties (x.xx5 at 1, 2, 3 and 8 places) and their neighbours up to four ulps either way.
  for (const double scale : {1e1, 1e2, 1e3, 1e8}) {
    for (int n = 0; n < 3000; ++n) {
      const double tie = (n * 7919 % 1000000 + 0.5) / scale;
      values.push_back(tie);
      // A few ulps either way: products that round onto the tie or beside it.
      double below = tie;
      double above = tie;
      for (int ulps = 1; ulps <= 4; ++ulps) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e300);
        values.insert(values.end(), {below, above});
      }
    }
  }
  // Random values over many magnitudes.
  std::mt19937_64 random(25);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-30, 60);
  for (int n = 0; n < 10000; ++n) values.push_back(std::ldexp(mantissa(random), exponent(random)));
  std::size_t checked = 0;
  for (int places = 0; places <= 20; ++places) {
    // The places the calculation uses over the whole table, the others over its first part.
    const std::size_t count = places <= 3 || places == 8 ? values.size() : 3000;
    for (const double sign : {1.0, -1.0}) {
      for (std::size_t i = 0; i < count; ++i) {
        const double x = values[i] * sign;
        const double expected = textRoute(x, places);
        const double actual = MathUtils::roundPlaces(x, places);
        ASSERT_EQ(bits(actual), bits(expected))
            << std::hexfloat << x << " to " << places << " places: " << actual << " instead of "
            << expected;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 200000u);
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
