#include "models/tensioner_xy.h"

#include "util/number_text.h"

namespace quorvane {

std::string TensionerXY::toString() const {
  auto flag = [](bool v) { return v ? "true" : "false"; };
  return std::string("TensionerXY(visible: ") + flag(visible) +
         ", restrained: " + flag(restrained) + ", spring: " + flag(spring) +
         ", autoAngle: " + flag(autoAngle) + ", angle: " + formatDouble(angle) +
         ", minValue: " + formatDouble(minValue) + ", maxValue: " + formatDouble(maxValue) +
         ", ST: " + formatDouble(ST) + ", pivot: " + formatDouble(pivot) + ", B: " + B.toString() +
         ", E: " + E.toString() + ", O: " + O.toString() + ", min: " + min.toString() +
         ", max: " + max.toString() + ")";
}

}  // namespace quorvane
