#include "calculation/v_belt_part_numbers.h"

#include <optional>

#include "util/number_text.h"

namespace quorvane::BeltDriveUtils {

namespace {

constexpr double kMmPerInch = 25.4;

bool inRange(const BeltDriveType& type, int from, int to) {
  return BeltDriveTypeExtension::isInRange(type, from, to);
}

// Classical sections are ordered by inside length: the pitch length in inches less this offset.
std::optional<double> classicalOffset(const BeltDriveType& type) {
  switch (type.code) {
    case 101:  // A
    case 105:  // AX
      return 1.3;
    case 102:  // B
    case 106:  // BX
    case 119:  // banded B
    case 120:  // banded BX
      return 1.8;
    case 103:  // C
    case 107:  // CX
    case 121:  // banded C
    case 122:  // banded CX
      return 2.9;
    case 104:  // D
    case 123:  // banded D
      return 3.3;
    default:
      return std::nullopt;
  }
}

std::string fixed(double value) {
  return formatFixed(value, 0);
}

}  // namespace

std::string getBeltPartNumber(const Belt& belt, const std::string& catalogueName,
                              const BeltDriveType& type) {
  const bool wedge = inRange(type, 109, 113) || inRange(type, 148, 150);
  const bool bandedWedge = inRange(type, 114, 118) || inRange(type, 124, 125);
  const bool classical = inRange(type, 100, 107);
  const bool bandedClassical = inRange(type, 119, 123);
  const bool metric = inRange(type, 126, 132);
  if (!(wedge || bandedWedge || classical || bandedClassical || metric)) return "";

  const std::string count = fixed(static_cast<double>(roundToInt(belt.beltCount)));
  const bool banded = bandedWedge || bandedClassical;
  if (belt.isStandardLength) return count + (banded ? "/" : " - ") + catalogueName;

  const double inches = belt.length / kMmPerInch;
  const std::string& section =
      banded ? type.alternativeName.value_or(type.shortName) : type.shortName;
  if (wedge || bandedWedge) {
    return count + (banded ? "/" : " - ") + section + fixed(inches * 10);
  }
  if (metric) return count + " " + section + " " + fixed(belt.length);

  // Classical Z has no inside-length offset, so only its stock lengths can be named.
  const std::optional<double> offset = classicalOffset(type);
  if (!offset) return "";
  return count + (banded ? "/" : " - ") + section + fixed(inches - *offset);
}

}  // namespace quorvane::BeltDriveUtils
