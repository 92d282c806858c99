// The units of a design's inputs and the one conversion between millimetres and inches, and
// between kilowatts and horsepower. Lengths are held in millimetres, powers in kilowatts. A length
// unit and a power unit are distinct types, and each conversion takes only its own quantity's
// unit, so a power unit never reaches a length conversion. The texts live at the edges that speak
// them (the form's and the saved record's "mm" / "In" / "kW" / "Hp" here, the record's shaft-size
// unit beside its mapping, the profile's in profile/models/profile_units.h), and a text that names
// none of them is refused there, never taken for a unit; inside, units are decided by type.
// Every conversion is a single multiply or divide by the factor, so a shown or saved value is the
// same wherever it is converted.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel {

enum class LengthUnit { millimetre, inch };
enum class PowerUnit { kilowatt, horsepower };

// The form's texts, which the saved record stores as they are.
constexpr std::string_view unitText(LengthUnit unit) {
  return unit == LengthUnit::inch ? "In" : "mm";
}

constexpr std::string_view unitText(PowerUnit unit) {
  return unit == PowerUnit::horsepower ? "Hp" : "kW";
}

// The unit a form text names; none for any other text (a power text included).
constexpr std::optional<LengthUnit> lengthUnitFromText(std::string_view text) {
  for (LengthUnit unit : {LengthUnit::millimetre, LengthUnit::inch}) {
    if (text == unitText(unit)) return unit;
  }
  return std::nullopt;
}

constexpr std::optional<PowerUnit> powerUnitFromText(std::string_view text) {
  for (PowerUnit unit : {PowerUnit::kilowatt, PowerUnit::horsepower}) {
    if (text == unitText(unit)) return unit;
  }
  return std::nullopt;
}

// The results grid's and the reports' length texts; their power texts are the form's.
constexpr std::string_view resultText(LengthUnit unit) {
  return unit == LengthUnit::inch ? "Inch" : "mm";
}

constexpr std::optional<LengthUnit> lengthUnitFromResultText(std::string_view text) {
  for (LengthUnit unit : {LengthUnit::millimetre, LengthUnit::inch}) {
    if (text == resultText(unit)) return unit;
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

// A length in `unit` in millimetres.
constexpr double toMillimetres(LengthUnit unit, double value) {
  return unit == LengthUnit::inch ? inchesToMillimetres(value) : value;
}

// A length in millimetres in `unit`.
constexpr double fromMillimetres(LengthUnit unit, double millimetres) {
  return unit == LengthUnit::inch ? millimetresToInches(millimetres) : millimetres;
}

// Horsepower per kilowatt, the factor the form, the calculation's input and the reports share.
inline constexpr double kHpPerKw = 1.34102;

constexpr double kilowattsToHorsepower(double kilowatts) {
  return kilowatts * kHpPerKw;
}

constexpr double horsepowerToKilowatts(double horsepower) {
  return horsepower / kHpPerKw;
}

// A power in `unit` in kilowatts.
constexpr double toKilowatts(PowerUnit unit, double value) {
  return unit == PowerUnit::horsepower ? horsepowerToKilowatts(value) : value;
}

// A power in kilowatts in `unit`.
constexpr double fromKilowatts(PowerUnit unit, double kilowatts) {
  return unit == PowerUnit::horsepower ? kilowattsToHorsepower(kilowatts) : kilowatts;
}

}  // namespace quorvel
