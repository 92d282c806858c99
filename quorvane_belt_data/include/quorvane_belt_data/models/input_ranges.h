// The accepted ranges of a drive's numeric inputs, in the calculation's units (kW, rpm, mm, %).
// The bounds are generous for real drives and refuse what would run the engines into meaningless
// results (negative, zero or astronomically large values, NaN, infinities). The design forms
// check the first set below; the calculation driver checks the floored set.
#pragma once

namespace quorvane {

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

inline constexpr InputRange kPower{0, false, 10000};            // kW
inline constexpr InputRange kSpeed{0, false, 100000};           // rpm
inline constexpr InputRange kCentreDistance{0, false, 100000};  // mm
inline constexpr InputRange kTravel{0, true, 10000};            // mm
inline constexpr InputRange kMaxDimension{0, true, 100000};     // mm; 0 = no limit
inline constexpr InputRange kSpeedTolerance{0, true, 99};       // %
inline constexpr InputRange kServiceFactor{0, false, 10};
inline constexpr InputRange kEnergyCost{0, true, 1000};  // per kWh
inline constexpr InputRange kHoursPerWeek{0, true, 168};
inline constexpr InputRange kWeeksPerYear{0, true, 53};
inline constexpr InputRange kDiameter{0, false, 100000};    // mm or teeth
inline constexpr InputRange kBeltLength{0, false, 100000};  // mm or inches by section

// The calculation's floors: "greater than 0" lets tiny positive values through (a centre
// distance of 1e-200 gave a tensioner angle that is not a number, a denormal load a service
// factor that is not a number, a service factor near 0 rated hundreds of rows against it).
// Every lower bound here is a smallest sensible value, included; service factors start at 1.
namespace floored {

inline constexpr InputRange kPower{0.01, true, 10000};          // kW
inline constexpr InputRange kSpeed{1, true, 100000};            // rpm
inline constexpr InputRange kCentreDistance{10, true, 100000};  // mm
inline constexpr InputRange kTravel{0, true, 10000};            // mm
inline constexpr InputRange kMaxDimension{0, true, 100000};     // mm; 0 = no limit
inline constexpr InputRange kSpeedTolerance{0, true, 99};       // %
inline constexpr InputRange kServiceFactor{1, true, 10};
inline constexpr InputRange kEnergyCost{0, true, 1000};  // per kWh
inline constexpr InputRange kHoursPerWeek{0, true, 168};
inline constexpr InputRange kWeeksPerYear{0, true, 53};
inline constexpr InputRange kDiameter{1, true, 100000};    // mm or teeth
inline constexpr InputRange kBeltLength{1, true, 100000};  // mm or inches by section

}  // namespace floored

}  // namespace input_ranges

}  // namespace quorvane
