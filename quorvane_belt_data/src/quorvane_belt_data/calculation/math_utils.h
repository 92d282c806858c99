#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvane {

// Number helpers shared by the geometry, the editing operations and the engines.
namespace MathUtils {

// One decimal place, halves away from zero (2.25 -> 2.3, -2.25 -> -2.3). The value is scaled by
// 10 in binary before rounding, so 1.45 gives 1.5. Throws NonFiniteValueError for NaN/infinity.
// Inline: every result row rounds some ten figures this way.
inline double roundDecimal(double value);

// roundDecimal's error for a value that is not finite.
[[noreturn]] void throwNotRoundable(double value);

// Rounds to `places` decimals (0..20) through fixed-point text: the exact binary value is
// rounded and an exact tie goes away from zero (0.125 -> 0.13, 1.005 -> 1.0). NaN and infinities
// come back unchanged. Throws std::invalid_argument for places outside 0..20.
inline double roundPlaces(double value, int places);

// roundPlaces for what its inline path leaves: places outside 0..20, values that are not finite
// and products of 2^52 or more.
double roundPlacesOutOfLine(double value, int places);

// Reads an inch size written as a whole number ("25"), a fraction ("3/8") or a mixed fraction
// ("1 3/8"). Throws NumberFormatError when a part is missing or not a number.
double convertFractionToDouble(std::string_view text);

inline double roundDecimal(double value) {
  if (!std::isfinite(value)) [[unlikely]]
    throwNotRoundable(value);
  const double scaled = value * 10.0;
  // Beyond 2^52 every double is whole, so the value already has no fraction to round.
  if (!std::isfinite(scaled) || std::fabs(value) >= 4503599627370496.0) return value;
  return std::round(scaled) / 10.0;  // roundHalfAway
}

// Inline because the geometry rounds every probed position: the common case costs a few
// instructions, the rest goes out of line.
inline double roundPlaces(double value, int places) {
  static constexpr std::array<double, 21> kPowersOfTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                                       1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                                       1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
  if (static_cast<unsigned>(places) <= 20u) {
    // Arithmetic route. The exact product rounds half away to a whole number R; R and 10^places
    // are exact doubles, so R / 10^places is the correctly rounded quotient, which is what
    // reading the decimal text "R scaled by 10^-places" gives. The product carries at most half
    // an ulp of error; where its fraction is farther than that from one half, the rounded
    // product gives R.
    const double scale = kPowersOfTen[static_cast<std::size_t>(places)];
    const double magnitude = std::fabs(value * scale);
    // False for NaN and infinities too.
    if (magnitude < 0x1p52) {
      // Below 2^52 the whole part fits a 64-bit integer exactly; truncation is the floor here.
      const double whole = static_cast<double>(static_cast<std::int64_t>(magnitude));
      const double fraction = magnitude - whole;  // exact below 2^52
      // Four ulps of the product: well beyond its rounding error.
      const double margin = magnitude * 0x1p-50;
      bool up = fraction > 0.5;
      if (std::fabs(fraction - 0.5) <= margin) {
        // Near a tie the product's rounding error decides. The exact product is magnitude +
        // error (error exact: the product is near one half or more, far from underflow).
        // fraction - 0.5 is exact and a whole number of the product's ulps, while the error is
        // at most half of one, so a nonzero offset keeps its side; at offset zero the error's
        // sign decides, and an exact tie goes away from zero.
        const double error = std::fma(std::fabs(value), scale, -magnitude);
        const double offset = fraction - 0.5;
        up = offset > 0 || (offset == 0 && error >= 0);
      }
      const double result = (up ? whole + 1 : whole) / scale;
      return std::signbit(value) ? -result : result;
    }
  }
  return roundPlacesOutOfLine(value, places);
}

}  // namespace MathUtils
}  // namespace quorvane
