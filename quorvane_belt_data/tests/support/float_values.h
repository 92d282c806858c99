#pragma once

#include <limits>

// Values the tests spell the same way everywhere; one definition, so that test files can share
// a translation unit.
namespace quorvane::test_values {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kPi = 3.141592653589793;

}  // namespace quorvane::test_values
