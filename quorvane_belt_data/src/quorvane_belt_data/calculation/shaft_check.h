#pragma once

// The shaft-size check of every engine: which catalogue bore a pulley's shaft needs, and the
// input test that runs before any engine so that a text that is not a size fails clearly.

#include <optional>
#include <stdexcept>
#include <string>

#include "quorvane_belt_data/models/pulley_xy.h"
#include "quorvane_belt_data/models/shaft_data.h"

namespace quorvane {

// A shaft-size text that does not read as a size ("abc"); the message names the pulley and
// the text.
class ShaftSizeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

namespace ShaftCheck {

// The catalogue bore of the pulley's shaft, mm; none when no shaft size is given (-1). A size
// missing from the shaft table gives bore 0, which no pulley fits. Throws ShaftSizeError for a
// text that is not a size.
std::optional<double> bore(const PulleyXY& pulley, const ShaftData& shafts);

// Throws ShaftSizeError unless the text reads as a size ("-1" for none, "25", "1 3/8").
void requireReadable(const std::string& shaftSize, const std::string& pulleyName);

}  // namespace ShaftCheck
}  // namespace quorvane
