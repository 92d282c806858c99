// The application writes the number texts it hands to the belt library, and those the library
// reads back from reports and records, by the library's own rules: the two modules agree to the
// last character over the boundaries of each rule and over many values of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "quorvane_belt_data/util/number_text.h"
#include "quorvel/shared/number_text.h"

namespace quorvel {
namespace {

double fromBits(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Fixed-seed values of the kinds that take each rule's branches: any bit pattern, short
// decimals as a form holds them, binary fractions (every exact tie is one), whole numbers near
// the exponent bounds, and the bounds themselves.
std::vector<double> sampleValues() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1e21,
                                -1e21,
                                1e-6,
                                -1e-6,
                                1e-7,
                                0.125,
                                2.5,
                                -2.5,
                                0.5,
                                5e-324,
                                1e300,
                                999999999999999900000.0,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 10000; ++i) {
    values.push_back(fromBits(random()));
    const auto digits = static_cast<double>(random() % 100000000);
    values.push_back(digits / std::pow(10.0, static_cast<double>(random() % 12)));
    values.push_back(
        std::ldexp(static_cast<double>(random() % 4096) - 2048, -static_cast<int>(random() % 24)));
    values.push_back(std::ldexp(1.0, static_cast<int>(random() % 140) - 70) *
                     (1 + static_cast<double>(random() % 1000) / 1000));
  }
  return values;
}

TEST(NumberTextAgreement, DecimalTextIsTheLibrarysFormatDouble) {
  for (const double value : sampleValues()) {
    ASSERT_EQ(decimalText(value), quorvane::formatDouble(value)) << std::hexfloat << value;
  }
}

TEST(NumberTextAgreement, FixedTextIsTheLibrarysFormatFixed) {
  const std::vector<double> values = sampleValues();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int decimals = static_cast<int>(i % 21);
    for (const int d : {decimals, 0, 2}) {
      ASSERT_EQ(fixedText(values[i], d), quorvane::formatFixed(values[i], d))
          << std::hexfloat << values[i] << " to " << d;
    }
  }
}

}  // namespace
}  // namespace quorvel
