// The design forms' range checks: every number a form hands to the calculation lies in the
// range the calculation accepts (the belt library's input ranges), raised to a sound floor where
// that range starts at 0 (speeds, load, lengths, pulleys, service factors), checked in the unit
// the field shows.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include <QString>

#include "quorvel/shared/units.h"

namespace quorvel {

enum class DriveInput {
  driveRSpeed,
  driveNSpeed,
  load,
  centerDistance,
  travel,
  maxDiameter,
  maxWidth,
  speedTolerance,
  serviceFactor,
  hoursPerWeek,
  weeksPerYear,
  energyCost,
  pulleyDiameterOrTeeth,
  beltLength,
};

// The unit an input's value is given in: a power unit for the load, a length unit for lengths;
// none (or a unit of the other quantity, which is ignored) elsewhere.
using InputUnit = std::variant<std::monostate, LengthUnit, PowerUnit>;

// Whether `value`, given in `unit`, lies in the input's range. NaN and the infinities never do.
bool isInRange(DriveInput input, double value, InputUnit unit = {});

// Empty when `value` is in range; otherwise the field's message with the bounds in `unit`, e.g.
// "Load must be greater than 0 and at most 13,410.2 Hp".
QString rangeMessage(DriveInput input, double value, InputUnit unit = {});

}  // namespace quorvel
