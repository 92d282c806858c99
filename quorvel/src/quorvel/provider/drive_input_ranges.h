// The belt library's accepted input ranges, for the design forms: the numbers live in the
// library alone, so the forms refuse exactly what the calculation driver refuses. In the
// calculation's units (kW, rpm, mm, %).
#pragma once

namespace quorvel {

struct InputRange {
  double min;
  bool minIncluded;
  double max;

  // False for NaN and the infinities as well.
  constexpr bool contains(double value) const {
    return (minIncluded ? value >= min : value > min) && value <= max;
  }
};

namespace input_ranges {

extern const InputRange kPower;
extern const InputRange kSpeed;
extern const InputRange kCentreDistance;
extern const InputRange kTravel;
extern const InputRange kMaxDimension;  // 0 = no limit
extern const InputRange kSpeedTolerance;
extern const InputRange kServiceFactor;
extern const InputRange kEnergyCost;
extern const InputRange kHoursPerWeek;
extern const InputRange kWeeksPerYear;
extern const InputRange kDiameter;    // mm or teeth
extern const InputRange kBeltLength;  // mm or inches by section

}  // namespace input_ranges

}  // namespace quorvel
