#include "quorvel/drive_design/models/drive_design_type.h"

#include <numeric>

#include "quorvel/profile/models/profile_units.h"
#include "quorvel/shared/display_text.h"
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

std::optional<LengthUnit> FieldUnitMap::lengthOf(DriveSpecField field) const {
  if (field == DriveSpecField::load) return std::nullopt;
  const auto it = lengths.find(field);
  if (it == lengths.end()) return std::nullopt;
  return it->second;
}

std::optional<LengthUnit> lengthUnitFromProfile(const std::optional<std::string>& dimension) {
  return dimension ? lengthUnitOfProfileText(*dimension) : std::nullopt;
}

std::optional<PowerUnit> powerUnitFromProfile(const std::optional<std::string>& power) {
  return power ? powerUnitOfProfileText(*power) : std::nullopt;
}

std::optional<ForceUnit> forceUnitFromProfile(const std::optional<std::string>& force) {
  return force ? forceUnitOfProfileText(*force) : std::nullopt;
}

ProfileUnitChoice profileUnitChoice(const std::optional<std::string>& dimension,
                                    const std::optional<std::string>& power,
                                    const std::optional<std::string>& force) {
  ProfileUnitChoice choice;
  if (auto length = lengthUnitFromProfile(dimension)) {
    choice.length = *length;
  } else {
    choice.unknownLength = dimension;
  }
  if (auto unit = powerUnitFromProfile(power)) {
    choice.power = *unit;
  } else {
    choice.unknownPower = power;
  }
  if (auto unit = forceUnitFromProfile(force)) {
    choice.force = *unit;
  } else {
    choice.unknownForce = force;
  }
  return choice;
}

FieldUnitMap profileUnitMap(LengthUnit length, PowerUnit power) {
  FieldUnitMap map;
  map.load = power;
  for (int i = static_cast<int>(DriveSpecField::load) + 1;
       i <= static_cast<int>(DriveSpecField::beltWidth); ++i) {
    map.lengths[static_cast<DriveSpecField>(i)] = length;
  }
  return map;
}

std::string profileUnitNotice(const ProfileUnitChoice& choice) {
  constexpr qsizetype kNamedLength = 40;
  std::string notice;
  const auto tell = [&](const std::optional<std::string>& text, const char* kind,
                        const char* instead) {
    if (!text) return;
    if (!notice.empty()) notice += ' ';
    notice += std::string("Your profile's ") + kind + " unit \"" +
              boundedDisplayText(*text, kNamedLength).toStdString() +
              "\" is not one this application knows: " + instead +
              ". Choose the unit in your profile.";
  };
  tell(choice.unknownLength, "length", "the design uses inches");
  tell(choice.unknownPower, "power", "the design uses horsepower");
  tell(choice.unknownForce, "force", "the reports use newtons");
  return notice;
}

std::optional<double> convertData(LengthUnit from, LengthUnit to, double value) {
  if (from == to) return std::nullopt;
  return to == LengthUnit::millimetre ? inchesToMillimetres(value) : millimetresToInches(value);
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

const std::vector<std::string>& shaftSizesFor(LengthUnit unit) {
  return unit == LengthUnit::inch ? inchShaftSizes() : metricShaftSizes();
}

}  // namespace quorvel
