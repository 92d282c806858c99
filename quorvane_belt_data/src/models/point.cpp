/*
 * Formats a point as text, with both coordinates written by formatDouble.
 */
#include "models/point.h"

#include "util/number_text.h"

namespace quorvane {

std::string Point::toString() const {
  return "Point(x: " + formatDouble(x) + ", y: " + formatDouble(y) + ")";
}

}  // namespace quorvane
