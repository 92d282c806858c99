#include "calculation/math_utils.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/number_text.h"

namespace quorvane::MathUtils {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Numerator divided by denominator of "a/b"; further parts are ignored.
double readFraction(std::string_view text) {
  const auto parts = split(text, '/');
  if (parts.size() < 2) {
    throw NumberFormatError("Invalid fraction: \"" + std::string(text) + "\"");
  }
  return parseStrict(parts[0]) / parseStrict(parts[1]);
}

}  // namespace

double roundDecimal(double value) {
  if (!std::isfinite(value)) {
    throw NonFiniteValueError("cannot round " + formatDouble(value) + " to one decimal");
  }
  const double scaled = value * 10.0;
  // Beyond 2^52 every double is whole, so the value already has no fraction to round.
  if (!std::isfinite(scaled) || std::fabs(value) >= 4503599627370496.0) return value;
  return roundHalfAway(scaled) / 10.0;
}

double roundPlaces(double value, int places) {
  if (places < 0 || places > 20) {
    throw std::invalid_argument("places out of range 0..20: " + std::to_string(places));
  }
  if (!std::isfinite(value)) return value;
  // Arithmetic route. The exact product rounds half away to a whole number R; R and 10^places
  // are exact doubles, so R / 10^places is the correctly rounded quotient, which is what reading
  // the decimal text "R scaled by 10^-places" gives. The product carries at most half an ulp of
  // error; where its fraction is farther than that from one half, the rounded product gives R.
  static constexpr std::array<double, 21> kPowersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                       1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                       1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
  const double scale = kPowersOfTen[static_cast<std::size_t>(places)];
  const double magnitude = std::fabs(value * scale);
  if (magnitude < 0x1p52) {
    // Below 2^52 the whole part fits a 64-bit integer exactly; truncation is the floor here.
    const double whole = static_cast<double>(static_cast<std::int64_t>(magnitude));
    const double fraction = magnitude - whole;  // exact below 2^52
    // Four ulps of the product: well beyond its rounding error.
    const double margin = magnitude * 0x1p-50;
    bool up = fraction > 0.5;
    if (std::fabs(fraction - 0.5) <= margin) {
      // Near a tie the product's rounding error decides. The exact product is magnitude + error
      // (error exact: the product is near one half or more, far from underflow). fraction - 0.5
      // is exact and a whole number of the product's ulps, while the error is at most half of
      // one, so a nonzero offset keeps its side; at offset zero the error's sign decides, and an
      // exact tie goes away from zero.
      const double error = std::fma(std::fabs(value), scale, -magnitude);
      const double offset = fraction - 0.5;
      up = offset > 0 || (offset == 0 && error >= 0);
    }
    const double result = (up ? whole + 1 : whole) / scale;
    return std::signbit(value) ? -result : result;
  }
  // Beyond 2^52 the product is no longer exact in its fraction: the exact binary value decides,
  // through its decimal text.
  return parseStrict(formatFixed(value, places));
}

double convertFractionToDouble(std::string_view text) {
  if (text.find(' ') != std::string_view::npos) {
    const auto parts = split(text, ' ');
    // The text holds a space, so there are at least two parts.
    const double whole = parseStrict(parts[0]);
    return whole + readFraction(parts[1]);
  }
  if (text.find('/') != std::string_view::npos) return readFraction(text);
  return parseStrict(text);
}

}  // namespace quorvane::MathUtils
