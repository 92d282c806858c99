// The units of a design's inputs and the one conversion between millimetres and inches, and
// between kilowatts and horsepower. Lengths are held in millimetres, powers in kilowatts. A unit
// is a type: its texts live at the edges that speak them (the form's "mm" / "In" / "kW" / "Hp"
// here; the profile's and the saved record's beside their mappings), and a text that names none
// of them is refused there, never taken for millimetres. Every conversion is a single multiply
// or divide by the factor, so a shown or saved value is the same wherever it is converted.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel {

enum class Unit { millimetre, inch, kilowatt, horsepower };

constexpr bool isLengthUnit(Unit unit) {
  return unit == Unit::millimetre || unit == Unit::inch;
}

// The form's texts.
constexpr std::string_view unitText(Unit unit) {
  switch (unit) {
    case Unit::millimetre:
      return "mm";
    case Unit::inch:
      return "In";
    case Unit::kilowatt:
      return "kW";
    case Unit::horsepower:
      return "Hp";
  }
  return "mm";
}

// The unit a form text names; none for any other text.
constexpr std::optional<Unit> unitFromText(std::string_view text) {
  for (Unit unit : {Unit::millimetre, Unit::inch, Unit::kilowatt, Unit::horsepower}) {
    if (text == unitText(unit)) return unit;
  }
  return std::nullopt;
}

inline constexpr double kMmPerInch = 25.4;

constexpr double inchesToMillimetres(double inches) {
  return inches * kMmPerInch;
}

constexpr double millimetresToInches(double millimetres) {
  return millimetres / kMmPerInch;
}

// A length in `unit` (millimetres or inches) in millimetres.
constexpr double toMillimetres(Unit unit, double value) {
  return unit == Unit::inch ? inchesToMillimetres(value) : value;
}

// A length in millimetres in `unit` (millimetres or inches).
constexpr double fromMillimetres(Unit unit, double millimetres) {
  return unit == Unit::inch ? millimetresToInches(millimetres) : millimetres;
}

// Horsepower per kilowatt, the factor the form, the calculation's input and the reports share.
inline constexpr double kHpPerKw = 1.34102;

constexpr double kilowattsToHorsepower(double kilowatts) {
  return kilowatts * kHpPerKw;
}

constexpr double horsepowerToKilowatts(double horsepower) {
  return horsepower / kHpPerKw;
}

// A power in `unit` (kilowatts or horsepower) in kilowatts.
constexpr double toKilowatts(Unit unit, double value) {
  return unit == Unit::horsepower ? horsepowerToKilowatts(value) : value;
}

}  // namespace quorvel
