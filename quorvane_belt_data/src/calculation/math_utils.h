#pragma once

#include <string_view>

namespace quorvane {

// Number helpers shared by the geometry, the editing operations and the engines.
namespace MathUtils {

// One decimal place, halves away from zero (2.25 -> 2.3, -2.25 -> -2.3). The value is scaled by
// 10 in binary before rounding, so 1.45 gives 1.5. Throws NonFiniteValueError for NaN/infinity.
double roundDecimal(double value);

// Rounds to `places` decimals (0..20) through fixed-point text: the exact binary value is
// rounded and an exact tie goes away from zero (0.125 -> 0.13, 1.005 -> 1.0). NaN and infinities
// come back unchanged. Throws std::invalid_argument for places outside 0..20.
double roundPlaces(double value, int places);

// Reads an inch size written as a whole number ("25"), a fraction ("3/8") or a mixed fraction
// ("1 3/8"). Throws NumberFormatError when a part is missing or not a number.
double convertFractionToDouble(std::string_view text);

}  // namespace MathUtils
}  // namespace quorvane
