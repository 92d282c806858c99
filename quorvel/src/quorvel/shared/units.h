// The units of a design's inputs and of its reports, and the conversions between millimetres and
// inches, kilowatts and horsepower, newtons and pounds-force. Lengths are held in millimetres,
// powers in kilowatts, forces in newtons. Length, power and force units are distinct types, and
// each conversion takes only its own quantity's unit, so a power unit never reaches a length
// conversion. The texts live at the edges that speak them (the form's and the saved record's
// "mm" / "In" / "kW" / "Hp" and the reports' "N" / "Lbs" here, the record's shaft-size unit beside
// its mapping, the profile's in profile/models/profile_units.h), and a text that names none of
// them is refused there, never taken for a unit; inside, units are decided by type.
// Every conversion is a single multiply or divide by the factor, so a shown or saved value is the
// same wherever it is converted.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel {

enum class LengthUnit { millimetre, inch };
enum class PowerUnit { kilowatt, horsepower };
// Also the reports' unit of weight: kilograms beside newtons, pounds beside pounds-force.
enum class ForceUnit { newton, poundForce };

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

// The reports' force texts, which their settings carry as they are.
constexpr std::string_view resultText(ForceUnit unit) {
  return unit == ForceUnit::poundForce ? "Lbs" : "N";
}

constexpr std::optional<ForceUnit> forceUnitFromResultText(std::string_view text) {
  for (ForceUnit unit : {ForceUnit::newton, ForceUnit::poundForce}) {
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

// Pounds-force per newton, the tensioning report's factor.
inline constexpr double kLbfPerNewton = 0.224809;
// The drive layout report goes through the kilogram-force instead: kilograms per pound and
// newtons per kilogram-force as that report has always divided by them.
inline constexpr double kKgPerPound = 0.45359237;
inline constexpr double kNewtonsPerKgf = 9.81;
// Pounds per kilogram, for the layout report's weights.
inline constexpr double kPoundsPerKg = 2.20462;

// A force in newtons in `unit`, by the tensioning report's factor.
constexpr double fromNewtons(ForceUnit unit, double newtons) {
  return unit == ForceUnit::poundForce ? newtons * kLbfPerNewton : newtons;
}

// A force in newtons in `unit`, through the kilogram-force (the layout report's conversion; it
// differs from fromNewtons in the fourth digit).
constexpr double fromNewtonsByKgf(ForceUnit unit, double newtons) {
  return unit == ForceUnit::poundForce ? newtons / kKgPerPound / kNewtonsPerKgf : newtons;
}

// A weight in kilograms in the weight unit that goes with `unit`: kilograms or pounds.
constexpr double fromKilograms(ForceUnit unit, double kilograms) {
  return unit == ForceUnit::poundForce ? kilograms * kPoundsPerKg : kilograms;
}

}  // namespace quorvel
