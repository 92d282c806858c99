#include "models/arc_xy.h"

#include "util/number_text.h"

namespace quorvane {

std::string ArcXY::toString() const {
  auto flag = [](bool v) { return v ? "true" : "false"; };
  return std::string("ArcXY(visible: ") + flag(visible) + ", collision: " + flag(collision) +
         ", length: " + formatDouble(length) + ", e: " + formatDouble(e) +
         ", a: " + formatDouble(a) + ", b: " + formatDouble(b) + ", z: " + formatDouble(z) +
         ", angle: " + formatDouble(angle) + ", prev: " + prev.toString() +
         ", curr: " + curr.toString() + ")";
}

}  // namespace quorvane
