// The profile's unit texts: what the profile forms offer and store under "dimension", "power" and
// "force", and the unit each names. A text that names no unit of its kind gives none; the design
// refuses it there and tells the user.
#pragma once

#include <optional>
#include <string_view>

#include "quorvel/shared/units.h"

namespace quorvel {

constexpr std::string_view profileText(LengthUnit unit) {
  return unit == LengthUnit::inch ? "Inches" : "Millimetre";
}

constexpr std::string_view profileText(PowerUnit unit) {
  return unit == PowerUnit::horsepower ? "Horsepower" : "Kilowatts";
}

constexpr std::string_view profileText(ForceUnit unit) {
  return unit == ForceUnit::poundForce ? "Lbs" : "Newton";
}

// What a profile holds until its user chooses.
inline constexpr LengthUnit kDefaultProfileLength = LengthUnit::inch;
inline constexpr PowerUnit kDefaultProfilePower = PowerUnit::horsepower;
inline constexpr ForceUnit kDefaultProfileForce = ForceUnit::newton;

constexpr std::optional<LengthUnit> lengthUnitOfProfileText(std::string_view text) {
  for (LengthUnit unit : {LengthUnit::inch, LengthUnit::millimetre}) {
    if (text == profileText(unit)) return unit;
  }
  return std::nullopt;
}

constexpr std::optional<PowerUnit> powerUnitOfProfileText(std::string_view text) {
  for (PowerUnit unit : {PowerUnit::horsepower, PowerUnit::kilowatt}) {
    if (text == profileText(unit)) return unit;
  }
  return std::nullopt;
}

constexpr std::optional<ForceUnit> forceUnitOfProfileText(std::string_view text) {
  for (ForceUnit unit : {ForceUnit::newton, ForceUnit::poundForce}) {
    if (text == profileText(unit)) return unit;
  }
  return std::nullopt;
}

}  // namespace quorvel
