#include "drive_design/models/input_range_check.h"

#include "drive_design/models/drive_design_type.h"
#include "provider/drive_input_ranges.h"
#include "shared/format_double.h"

namespace quorvel {

namespace {

struct InputRule {
  InputRange range;
  const char* what;
  bool isLength;  // converted between "In" and "mm"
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

// The factor from the calculation's unit to the field's unit.
double fieldUnitsPerCalculationUnit(DriveInput input, const InputRule& rule,
                                    const std::string& unit) {
  if (input == DriveInput::load && unit == "Hp") return kHpPerKw;
  if (rule.isLength && unit == "In") return 1 / kMmPerInch;
  return 1;
}

}  // namespace

bool isInRange(DriveInput input, double value, const std::string& unit) {
  const InputRule rule = ruleOf(input);
  return rule.range.contains(value / fieldUnitsPerCalculationUnit(input, rule, unit));
}

QString rangeMessage(DriveInput input, double value, const std::string& unit) {
  if (isInRange(input, value, unit)) return {};
  const InputRule rule = ruleOf(input);
  const double factor = fieldUnitsPerCalculationUnit(input, rule, unit);
  QString suffix;
  if (input == DriveInput::driveRSpeed || input == DriveInput::driveNSpeed) {
    suffix = QStringLiteral(" RPM");
  } else if (input == DriveInput::speedTolerance) {
    suffix = QStringLiteral(" %");
  } else if ((input == DriveInput::load && (unit == "Hp" || unit == "kW")) ||
             (rule.isLength && (unit == "In" || unit == "mm"))) {
    suffix = QStringLiteral(" ") + QString::fromStdString(unit);
  }
  return QString::fromLatin1(rule.what) + QStringLiteral(" must be ") +
         (rule.range.minIncluded ? QStringLiteral("at least ") : QStringLiteral("greater than ")) +
         formatDouble(rule.range.min * factor) + QStringLiteral(" and at most ") +
         formatDouble(rule.range.max * factor) + suffix;
}

}  // namespace quorvel
