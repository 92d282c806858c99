#include "quorvel/drive_design/models/drive_design_type.h"

#include <numeric>

#include "quorvel/shared/units.h"

namespace quorvel {

std::optional<DriveSpecField> partnerOf(DriveSpecField field) {
  switch (field) {
    case DriveSpecField::minCCTravelDistance:
      return DriveSpecField::maxCCTravelDistance;
    case DriveSpecField::maxCCTravelDistance:
      return DriveSpecField::minCCTravelDistance;
    case DriveSpecField::maxDriveRDiameter:
      return DriveSpecField::maxDriveNDiameter;
    case DriveSpecField::maxDriveNDiameter:
      return DriveSpecField::maxDriveRDiameter;
    case DriveSpecField::maxDriveRWidth:
      return DriveSpecField::maxDriveNWidth;
    case DriveSpecField::maxDriveNWidth:
      return DriveSpecField::maxDriveRWidth;
    case DriveSpecField::driveRDiameter:
      return DriveSpecField::driveNDiameter;
    case DriveSpecField::driveNDiameter:
      return DriveSpecField::driveRDiameter;
    default:
      return std::nullopt;
  }
}

std::string driveSpecTypeText(DriveSpecTypeForCalculation kind) {
  switch (kind) {
    case DriveSpecTypeForCalculation::stockBeltLength:
      return "stock belt length";
    case DriveSpecTypeForCalculation::actualBeltLength:
      return "actual belt length";
    case DriveSpecTypeForCalculation::centerDistance:
      break;
  }
  return "center Distance";
}

DriveSpecTypeForCalculation driveSpecTypeFromString(const std::string& text) {
  if (text == "stock belt length") return DriveSpecTypeForCalculation::stockBeltLength;
  if (text == "actual belt length") return DriveSpecTypeForCalculation::actualBeltLength;
  return DriveSpecTypeForCalculation::centerDistance;
}

std::optional<Unit> lengthUnitFromProfile(const std::optional<std::string>& dimension) {
  if (dimension == "Inches") return Unit::inch;
  if (dimension == "Millimetre") return Unit::millimetre;
  return std::nullopt;
}

std::optional<Unit> powerUnitFromProfile(const std::optional<std::string>& power) {
  if (power == "Horsepower") return Unit::horsepower;
  if (power == "Kilowatts") return Unit::kilowatt;
  return std::nullopt;
}

FieldUnitMap profileUnitMap(const std::optional<std::string>& dimension,
                            const std::optional<std::string>& power) {
  const Unit length = lengthUnitFromProfile(dimension).value_or(Unit::inch);
  FieldUnitMap map;
  for (int i = 0; i <= static_cast<int>(DriveSpecField::beltWidth); ++i) {
    map[static_cast<DriveSpecField>(i)] = length;
  }
  map[DriveSpecField::load] = powerUnitFromProfile(power).value_or(Unit::horsepower);
  return map;
}

std::optional<double> convertData(Unit from, Unit to, double value) {
  if (from == Unit::inch && to == Unit::millimetre) return inchesToMillimetres(value);
  if (from == Unit::millimetre && to == Unit::inch) return millimetresToInches(value);
  return std::nullopt;
}

namespace {

std::vector<std::string> buildInchShaftSizes() {
  std::vector<std::string> sizes{"Unknown"};
  // 3/8 to 7 inches in sixteenths, as reduced fractions.
  for (int sixteenths = 6; sixteenths <= 7 * 16; ++sixteenths) {
    const int whole = sixteenths / 16;
    int num = sixteenths % 16;
    int den = 16;
    if (num != 0) {
      const int g = std::gcd(num, den);
      num /= g;
      den /= g;
    }
    std::string text;
    if (whole > 0) text = std::to_string(whole);
    if (num != 0) {
      if (!text.empty()) text += " ";
      text += std::to_string(num) + "/" + std::to_string(den);
    }
    sizes.push_back(text);
  }
  for (const char* extra : {"7 1/4", "7 1/2", "7 3/4", "8", "8 1/2", "9", "10"}) {
    sizes.emplace_back(extra);
  }
  return sizes;
}

}  // namespace

const std::vector<std::string>& inchShaftSizes() {
  static const std::vector<std::string> sizes = buildInchShaftSizes();
  return sizes;
}

const std::vector<std::string>& metricShaftSizes() {
  static const std::vector<std::string> sizes{
      "Unknown", "9",  "10", "11", "12", "14",  "15",  "16",  "18",  "19",  "20",  "22", "24", "25",
      "28",      "30", "32", "35", "38", "40",  "42",  "45",  "48",  "50",  "55",  "60", "65", "70",
      "75",      "80", "85", "90", "95", "100", "105", "110", "115", "120", "125", "150"};
  return sizes;
}

const std::vector<std::string>& shaftSizesFor(Unit unit) {
  return unit == Unit::inch ? inchShaftSizes() : metricShaftSizes();
}

}  // namespace quorvel
