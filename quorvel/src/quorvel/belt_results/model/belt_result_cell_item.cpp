#include "quorvel/belt_results/model/belt_result_cell_item.h"

#include <charconv>
#include <cmath>
#include <string>

#include "quorvel/shared/units.h"

namespace quorvel {

namespace {

std::string shortest(double value, std::chars_format format) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return std::string(buffer, result.ptr);
}

}  // namespace

QString plainNumberText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value))
    return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  const double magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    std::string text = shortest(value, std::chars_format::scientific);  // "1e-07", "1.5e+21"
    const auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string digits = text.substr(e + 2);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    return QString::fromStdString(mantissa + "e" + sign + digits);
  }
  // Lay the shortest digits out in plain decimal form (the exact binary expansion of a large
  // whole number would show digits that do not belong to the shortest form).
  const std::string sci = shortest(std::fabs(value), std::chars_format::scientific);
  const auto e = sci.find('e');
  std::string digits = sci.substr(0, e);
  std::erase(digits, '.');
  const int exponent = std::stoi(sci.substr(e + 1));
  std::string text;
  if (magnitude == 0) {
    text = "0.0";
  } else if (exponent >= 0) {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      text = digits + std::string(whole - digits.size(), '0') + ".0";
    } else {
      text = digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else {
    text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  if (value < 0) text = "-" + text;
  return QString::fromStdString(text);
}

QString lengthText(double millimetres, bool isInch) {
  if (!isInch) return plainNumberText(millimetres);
  if (!std::isfinite(millimetres)) return plainNumberText(millimetres);
  return plainNumberText(std::round(millimetresToInches(millimetres) * 100) / 100);
}

QString BeltResultCellItem::toString() const {
  const BeltResult& r = *beltResult;
  switch (columnProperty) {
    case BeltResultColumnProperty::beltPartNumber:
      return QString::fromStdString(r.beltPartNumber);
    case BeltResultColumnProperty::bushing:
      return QString::fromStdString(r.bushing);
    case BeltResultColumnProperty::noiseLevel:
      return QString::fromStdString(r.noiseLevel);
    case BeltResultColumnProperty::driveConsts:
      return QString::fromStdString(r.driveCostIndex);
    case BeltResultColumnProperty::driverDiameter:
      return getDimensionSpecificString(r.driveRDiameter);
    case BeltResultColumnProperty::drivenDiameter:
      return getDimensionSpecificString(r.driveNDiameter);
    case BeltResultColumnProperty::centerDistance:
      return getDimensionSpecificString(r.centerDistance);
    case BeltResultColumnProperty::overallWidth:
      return getDimensionSpecificString(r.overallWidth);
    case BeltResultColumnProperty::overallLength:
      return getDimensionSpecificString(r.overallLength);
    case BeltResultColumnProperty::annualEnergy:
      return plainNumberText(r.annualEnergy);
    case BeltResultColumnProperty::driveNSpeed:
      return plainNumberText(r.driveNSpeed);
    case BeltResultColumnProperty::actualServiceFactor:
      return plainNumberText(r.actualServiceFactor);
    case BeltResultColumnProperty::beltSpeed:
      return plainNumberText(r.beltSpeed);
  }
  return {};
}

BeltResultCellItem cellItem(const BeltResult& result, BeltResultColumnProperty property,
                            bool gridInInches) {
  const bool pulleySize = property == BeltResultColumnProperty::driverDiameter ||
                          property == BeltResultColumnProperty::drivenDiameter;
  return BeltResultCellItem{&result, property,
                            pulleySize ? (result.isDiameter && gridInInches) : gridInInches};
}

}  // namespace quorvel
