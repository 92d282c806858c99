#include "quorvel/provider/drive_input_ranges.h"

#include "quorvane_belt_data/models/input_ranges.h"

namespace quorvel::input_ranges {
namespace {

constexpr InputRange of(const quorvane::InputRange& range) {
  return {range.min, range.minIncluded, range.max};
}

namespace library = quorvane::input_ranges;

}  // namespace

const InputRange kPower = of(library::kPower);
const InputRange kSpeed = of(library::kSpeed);
const InputRange kCentreDistance = of(library::kCentreDistance);
const InputRange kTravel = of(library::kTravel);
const InputRange kMaxDimension = of(library::kMaxDimension);
const InputRange kSpeedTolerance = of(library::kSpeedTolerance);
const InputRange kServiceFactor = of(library::kServiceFactor);
const InputRange kEnergyCost = of(library::kEnergyCost);
const InputRange kHoursPerWeek = of(library::kHoursPerWeek);
const InputRange kWeeksPerYear = of(library::kWeeksPerYear);
const InputRange kDiameter = of(library::kDiameter);
const InputRange kBeltLength = of(library::kBeltLength);

}  // namespace quorvel::input_ranges
