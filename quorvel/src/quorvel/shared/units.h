// The one conversion between millimetres and inches, and between kilowatts and horsepower.
// Lengths are held in millimetres, powers in kilowatts; a length unit text is "In" for inches,
// anything else millimetres. Every conversion is a single multiply or divide by the factor, so a
// shown or saved value is the same wherever it is converted.
#pragma once

#include <string_view>

namespace quorvel {

inline constexpr double kMmPerInch = 25.4;

constexpr double inchesToMillimetres(double inches) {
  return inches * kMmPerInch;
}

constexpr double millimetresToInches(double millimetres) {
  return millimetres / kMmPerInch;
}

constexpr bool isInchUnit(std::string_view unit) {
  return unit == "In";
}

// A length in `unit` in millimetres.
constexpr double toMillimetres(std::string_view unit, double value) {
  return isInchUnit(unit) ? inchesToMillimetres(value) : value;
}

// A length in millimetres in `unit`.
constexpr double fromMillimetres(std::string_view unit, double millimetres) {
  return isInchUnit(unit) ? millimetresToInches(millimetres) : millimetres;
}

// Horsepower per kilowatt, the factor the form, the calculation's input and the reports share.
inline constexpr double kHpPerKw = 1.34102;

constexpr double kilowattsToHorsepower(double kilowatts) {
  return kilowatts * kHpPerKw;
}

constexpr double horsepowerToKilowatts(double horsepower) {
  return horsepower / kHpPerKw;
}

}  // namespace quorvel
