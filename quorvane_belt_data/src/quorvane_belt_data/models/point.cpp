#include "quorvane_belt_data/models/point.h"

#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

std::string Point::toString() const {
  return "Point(x: " + formatDouble(x) + ", y: " + formatDouble(y) + ")";
}

}  // namespace quorvane
