// The belt library's accepted input ranges, for the design forms: the one place the numbers
// live, so the forms refuse exactly what the calculation driver refuses.
#pragma once

#include "quorvane_belt_data/models/input_ranges.h"

namespace quorvel {

using quorvane::InputRange;
namespace input_ranges = quorvane::input_ranges;

}  // namespace quorvel
