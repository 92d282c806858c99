/*
 * Works out a tensioner's direction from the two belt spans that meet at its pulley, stores it in
 * whole degrees, and formats the record as text. The spans' curr and next points must be up to
 * date first, because the angle is derived from them alone.
 */
#include "models/tensioner_xy.h"

#include <cmath>
#include <vector>

#include "calculation/belt_drive_utils.h"
#include "models/belt_drive_xy.h"
#include "models/drive_geometry.h"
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

namespace quorvane {

using namespace drive_geometry;

// Both vectors point towards pulley i, and normalising them keeps a long span from outweighing a
// short one. Spans arriving along (1, 0) and (0, 1) sum to (1, 1), which is 45 degrees. For pulley
// 0, prevIndex wraps round to the last pulley.
Point TensionerXY::bisector(const BeltDriveXY& drive, int i) {
  const std::vector<PulleyXY>& pulleys = drive.pulleys;
  const int n = static_cast<int>(pulleys.size());
  const SpanXY& own = *pulleys[i].span;
  const SpanXY& incoming = *pulleys[prevIndex(i, n)].span;
  const Point t1 = BeltDriveUtils::normalize(sub(own.curr, own.next));
  const Point t2 = BeltDriveUtils::normalize(sub(incoming.next, incoming.curr));
  return add(t1, t2);
}

void TensionerXY::validateTensioner(BeltDriveXY& drive, int i) {
  const Point b = bisector(drive, i);
  takeDirection(direction(b.x, b.y));
}

// Needs at least two pulleys. The caller gets the unrounded directions, while the records keep
// whole degrees.
void TensionerXY::validateTwoTensioners(BeltDriveXY& drive, double (&degrees)[2]) {
  const DirectionPair both = directions(bisector(drive, 0), bisector(drive, 1));
  degrees[0] = both.first;
  degrees[1] = both.second;
  drive.pulleys[0].tensioner->takeDirection(both.first);
  drive.pulleys[1].tensioner->takeDirection(both.second);
}

void TensionerXY::takeDirection(double degrees) {
  if (!std::isfinite(degrees)) {
    throw NonFiniteValueError("Tensioner angle is not a finite number: " + formatDouble(degrees));
  }
  const double whole = roundHalfAway(degrees);
  // A direction just below a full turn, such as 359.7, rounds to 360 and is stored as 0, which
  // keeps angle below 360.
  angle = whole == 360 ? 0 : whole;
}

}  // namespace quorvane
