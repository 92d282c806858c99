#include "quorvane_belt_data/calculation/v_belt_part_numbers.h"

#include <cstdint>
#include <optional>

#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::BeltDriveUtils {

namespace {

constexpr double kMmPerInch = 25.4;

// Classical sections are ordered by inside length: the pitch length in inches less this offset.
std::optional<double> classicalOffset(const BeltDriveType& type) {
  switch (ProductLines::classicalSize(type)) {
    case ClassicalSize::a:
      return 1.3;
    case ClassicalSize::b:
      return 1.8;
    case ClassicalSize::c:
      return 2.9;
    case ClassicalSize::d:
      return 3.3;
    case ClassicalSize::z:
    case ClassicalSize::none:
      break;
  }
  return std::nullopt;
}

std::string fixed(double value) {
  return formatFixed(value, 0);
}

// The count as `fixed` writes it once made a double: its plain digits while the double holds it
// exactly, without the exact-decimal expansion.
std::string countText(std::int64_t count) {
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (count >= -kExact && count <= kExact) return std::to_string(count);
  return fixed(static_cast<double>(count));
}

}  // namespace

std::string getBeltPartNumber(const Belt& belt, const std::string& catalogueName,
                              const BeltDriveType& type) {
  const VBeltGroup group = ProductLines::vBeltGroup(type);
  const VBeltProfile shape = ProductLines::profile(group);
  const bool banded = ProductLines::isBanded(group);
  const bool wedge = shape == VBeltProfile::wedge && !banded;
  const bool bandedWedge = shape == VBeltProfile::wedge && banded;
  const bool classical = shape == VBeltProfile::classical && !banded;
  const bool bandedClassical = shape == VBeltProfile::classical && banded;
  const bool metric = shape == VBeltProfile::metric;
  if (!(wedge || bandedWedge || classical || bandedClassical || metric)) return "";

  const std::string count = countText(roundToInt(belt.beltCount));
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
