#include "quorvel/drive_design/models/input_range_check.h"

#include <cmath>
#include <optional>

#include "quorvel/drive_design/models/drive_design_type.h"
#include "quorvel/provider/drive_input_ranges.h"
#include "quorvel/shared/format_double.h"
#include "quorvel/shared/units.h"

namespace quorvel {

namespace {

struct InputRule {
  InputRange range;
  const char* what;
  bool isLength;  // converted between inches and millimetres
};

InputRule ruleOf(DriveInput input) {
  namespace r = input_ranges;
  switch (input) {
    case DriveInput::driveRSpeed:
      return {r::kSpeed, "DriveR speed", false};
    case DriveInput::driveNSpeed:
      return {r::kSpeed, "DriveN speed", false};
    case DriveInput::load:
      return {r::kPower, "Load", false};
    case DriveInput::centerDistance:
      return {r::kCentreDistance, "Center distance", true};
    case DriveInput::travel:
      return {r::kTravel, "Travel distance", true};
    case DriveInput::maxDiameter:
      return {r::kMaxDimension, "Max. diameter", true};
    case DriveInput::maxWidth:
      return {r::kMaxDimension, "Max. width", true};
    case DriveInput::speedTolerance:
      return {r::kSpeedTolerance, "Speed tolerance", false};
    case DriveInput::serviceFactor:
      return {r::kServiceFactor, "Service factor", false};
    case DriveInput::hoursPerWeek:
      return {r::kHoursPerWeek, "Hours/week", false};
    case DriveInput::weeksPerYear:
      return {r::kWeeksPerYear, "Weeks/year", false};
    case DriveInput::energyCost:
      return {r::kEnergyCost, "Energy cost", false};
    case DriveInput::pulleyDiameterOrTeeth:
      return {r::kDiameter, "Pulley size", true};
    case DriveInput::beltLength:
      return {r::kBeltLength, "Belt length", true};
  }
  return {r::kSpeed, "Value", false};
}

// The application's floors, in the field's unit, where the calculation's range starts at 0: a
// drive needs a real speed, load and geometry, and a tiny positive number (1e-200, a denormal)
// would pass "greater than 0" only to give a meaningless drive. Lengths are at least 1 mm
// (0.04 in), tooth counts at least 1, service factors at least 1.
struct Floor {
  double value;
  bool included;
};

// A length input's unit; none for any other input or unit.
std::optional<LengthUnit> lengthUnitOf(const InputRule& rule, const InputUnit& unit) {
  const auto* length = std::get_if<LengthUnit>(&unit);
  return rule.isLength && length ? std::optional<LengthUnit>(*length) : std::nullopt;
}

// The load's unit; none for any other input or unit.
std::optional<PowerUnit> powerUnitOf(DriveInput input, const InputUnit& unit) {
  const auto* power = std::get_if<PowerUnit>(&unit);
  return input == DriveInput::load && power ? std::optional<PowerUnit>(*power) : std::nullopt;
}

std::optional<Floor> floorOf(DriveInput input, const InputUnit& unit) {
  const bool inches = lengthUnitOf(ruleOf(input), unit) == LengthUnit::inch;
  switch (input) {
    case DriveInput::driveRSpeed:
    case DriveInput::driveNSpeed:
    case DriveInput::load:
      return Floor{0.001, false};
    case DriveInput::centerDistance:
    case DriveInput::beltLength:
    case DriveInput::pulleyDiameterOrTeeth:
      return inches ? Floor{0.04, true} : Floor{1, true};
    case DriveInput::serviceFactor:
      return Floor{1, true};
    default:
      return std::nullopt;
  }
}

// The lower bound in the field's unit: the stricter of the calculation's and the floor.
Floor lowerBound(DriveInput input, const InputRange& range, double factor, const InputUnit& unit) {
  const Floor calculation{range.min * factor, range.minIncluded};
  const auto floor = floorOf(input, unit);
  if (!floor || floor->value < calculation.value) return calculation;
  if (floor->value > calculation.value) return *floor;
  return {floor->value, floor->included && calculation.included};
}

// Small bounds keep their digits (0.001, not the displayed 0).
QString boundText(double value) {
  if (value == 0 || std::abs(value) >= 0.01) return formatDouble(value);
  return QString::number(value, 'g', 3);
}

// The factor from the calculation's unit to the field's unit.
double fieldUnitsPerCalculationUnit(DriveInput input, const InputRule& rule,
                                    const InputUnit& unit) {
  if (auto power = powerUnitOf(input, unit)) return fromKilowatts(*power, 1);
  if (auto length = lengthUnitOf(rule, unit)) return fromMillimetres(*length, 1);
  return 1;
}

QString unitSuffix(std::string_view text) {
  return QStringLiteral(" ") + QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace

bool isInRange(DriveInput input, double value, InputUnit unit) {
  const InputRule rule = ruleOf(input);
  const double factor = fieldUnitsPerCalculationUnit(input, rule, unit);
  if (!rule.range.contains(value / factor)) return false;
  const auto floor = floorOf(input, unit);
  return !floor || (floor->included ? value >= floor->value : value > floor->value);
}

QString rangeMessage(DriveInput input, double value, InputUnit unit) {
  if (isInRange(input, value, unit)) return {};
  const InputRule rule = ruleOf(input);
  const double factor = fieldUnitsPerCalculationUnit(input, rule, unit);
  QString suffix;
  if (input == DriveInput::driveRSpeed || input == DriveInput::driveNSpeed) {
    suffix = QStringLiteral(" RPM");
  } else if (input == DriveInput::speedTolerance) {
    suffix = QStringLiteral(" %");
  } else if (auto power = powerUnitOf(input, unit)) {
    suffix = unitSuffix(unitText(*power));
  } else if (auto length = lengthUnitOf(rule, unit)) {
    suffix = unitSuffix(unitText(*length));
  }
  const Floor low = lowerBound(input, rule.range, factor, unit);
  return QString::fromLatin1(rule.what) + QStringLiteral(" must be ") +
         (low.included ? QStringLiteral("at least ") : QStringLiteral("greater than ")) +
         boundText(low.value) + QStringLiteral(" and at most ") +
         formatDouble(rule.range.max * factor) + suffix;
}

}  // namespace quorvel
