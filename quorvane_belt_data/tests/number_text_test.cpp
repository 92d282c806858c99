#include "quorvane_belt_data/util/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "support/float_values.h"

namespace quorvane {
namespace {

using test_values::kInf;
using test_values::kNaN;

TEST(NumberText, FormatDoubleShortestRoundTrip) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {12.0, "12.0"},
      {12.5, "12.5"},
      {-3.25, "-3.25"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {1e21, "1e+21"},
      {1.5e22, "1.5e+22"},
      {-2e21, "-2e+21"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {1e-7, "1e-7"},
      {1.25e-7, "1.25e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {kNaN, "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDouble(c.value), c.text) << c.text;
    if (std::isfinite(c.value)) {
      EXPECT_EQ(tryParseDouble(c.text), c.value) << "round trip of " << c.text;
    }
  }
}

TEST(NumberText, FormatFixedRoundsExactTiesAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {1.5, 0, "2"},
      {0.125, 2, "0.13"},    // exact binary tie
      {-0.125, 2, "-0.13"},  // away from zero on the negative side too
      {0.375, 2, "0.38"},
      {1.005, 2, "1.00"},  // 1.005 is slightly below the tie in binary
      {2.675, 2, "2.67"},  // likewise
      {1.45, 1, "1.4"},    // 1.45 is 1.4499999... in binary
      {9.995, 2, "9.99"},
      {9.9999, 2, "10.00"},
      {99.5, 0, "100"},
      {1234.5678, 3, "1234.568"},
      {0.0, 2, "0.00"},
      {-0.0, 2, "-0.00"},
      {-0.001, 2, "-0.00"},
      {25.4, 0, "25"},
      {1270.0, 1, "1270.0"},
      {1e21, 2, "1e+21"},
      {kNaN, 2, "NaN"},
      {-kInf, 1, "-Infinity"},
      // Whole numbers at no decimals: plain digits, the sign of negative zero kept.
      {750.0, 0, "750"},
      {-750.0, 0, "-750"},
      {0.0, 0, "0"},
      {-0.0, 0, "-0"},
      {9007199254740994.0, 0, "9007199254740994"},
      {-4611686018427387904.0, 0, "-4611686018427387904"},
      {9223372036854775808.0, 0, "9223372036854775808"},  // 2^63
      {1e20, 0, "100000000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
  }
  EXPECT_THROW(formatFixed(1.0, -1), std::invalid_argument);
  EXPECT_THROW(formatFixed(1.0, 21), std::invalid_argument);
}

TEST(NumberText, RoundingAndTruncationToCounts) {
  EXPECT_EQ(roundHalfAway(2.5), 3.0);
  EXPECT_EQ(roundHalfAway(-2.5), -3.0);
  EXPECT_EQ(roundHalfAway(2.4999999999999996), 2.0);
  EXPECT_EQ(roundToInt(-0.5), -1);
  EXPECT_EQ(truncToInt(2.999), 2);
  EXPECT_EQ(truncToInt(-2.999), -2);
  EXPECT_EQ(truncToInt(-9223372036854775808.0), INT64_MIN);
  for (double bad : {kNaN, kInf, -kInf, 9223372036854775808.0, 1e300}) {
    EXPECT_THROW(truncToInt(bad), NonFiniteValueError) << bad;
    EXPECT_THROW(roundToInt(bad), NonFiniteValueError) << bad;
  }
}

TEST(NumberText, ParseDouble) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"12", 12.0},
      {" 12.5\t", 12.5},
      {"+3", 3.0},
      {"-0.25", -0.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1.5E-2", 0.015},
      {"-Infinity", -kInf},
      {"1e400", kInf},
      {"1e-400", 0.0},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e", std::nullopt},
      {".", std::nullopt},
      {"--1", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tryParseDouble(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_TRUE(std::isnan(*tryParseDouble("NaN")));
  EXPECT_EQ(parseLenient("abc"), 0.0);
  EXPECT_EQ(parseLenient(std::optional<std::string>{}), 0.0);
  EXPECT_EQ(parseLenient(std::optional<std::string>{"7.5"}), 7.5);
  EXPECT_EQ(parseStrict(" 4 "), 4.0);
  EXPECT_THROW(parseStrict("4 mm"), NumberFormatError);
}

// Short plain decimals are read by arithmetic; over a large table of texts (every digit count up
// to 15 and beyond, every point position, leading zeros, signs, surrounding white space, halfway
// cases) the value must be the very double the general decimal reader gives.
TEST(NumberText, ParseDoubleEqualsTheGeneralReaderBitForBit) {
  const auto general = [](const std::string& unsigned_text) {
    double value = 0;
    std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), value);
    return value;
  };
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  std::vector<std::string> texts{"0",
                                 "0.0",
                                 "5.",
                                 ".5",
                                 "0.1",
                                 "0.2",
                                 "0.3",
                                 "1.005",
                                 "2.675",
                                 "123456789012345",
                                 "999999999999999",
                                 "9999999999999999",
                                 "9007199254740993",
                                 "0.000000000000001",
                                 "0.30000000000000004",
                                 "1.7976931348623157",
                                 "00000000000012.5",
                                 "4503599627370496.5",
                                 "0.1000000000000000055511151231257827"};
  std::mt19937_64 random(25);
  std::uniform_int_distribution<int> digitCount(1, 19);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int n = 0; n < 60000; ++n) {
    const int count = digitCount(random);
    std::string digits;
    for (int i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + digit(random)));
    std::uniform_int_distribution<int> point(0, count);
    const int at = point(random);
    std::string text = digits.substr(0, static_cast<std::size_t>(at));
    if (at < count || n % 3 == 0) text += ".";
    text += digits.substr(static_cast<std::size_t>(at));
    texts.push_back(text);
  }
  std::size_t checked = 0;
  for (const std::string& text : texts) {
    for (const char* sign : {"", "-", "+"}) {
      for (const char* space : {"", " "}) {
        const std::string written = space + std::string(sign) + text + space;
        const std::optional<double> read = tryParseDouble(written);
        ASSERT_TRUE(read.has_value()) << written;
        double expected = general(text);
        if (std::string(sign) == "-") expected = -expected;
        ASSERT_EQ(bits(*read), bits(expected)) << "\"" << written << "\"";
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, texts.size() * 6);
}

TEST(NumberText, ParseWhole) {
  EXPECT_EQ(tryParseWhole("42"), 42);
  EXPECT_EQ(tryParseWhole(" -7 "), -7);
  EXPECT_EQ(tryParseWhole("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(tryParseWhole("-9223372036854775808"), INT64_MIN);
  for (const char* bad :
       {"", "4.0", "1e3", "9223372036854775808", "0x1F", "0x", "abc", "+-1", "1 2"}) {
    EXPECT_EQ(tryParseWhole(bad), std::nullopt) << bad;
  }
  EXPECT_THROW(parseWhole("12.5"), NumberFormatError);
}

}  // namespace
}  // namespace quorvane
