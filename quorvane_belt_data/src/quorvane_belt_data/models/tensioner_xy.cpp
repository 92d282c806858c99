#include "quorvane_belt_data/models/tensioner_xy.h"

#include <cmath>
#include <vector>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/util/number_text.h"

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

namespace {

// BeltDriveUtils::normalize of `p`, given its length.
Point unitWith(const Point& p, double length) {
  if (length == 0) return p;
  return Point{p.x / length, p.y / length};
}

}  // namespace

void TensionerXY::validateTwoTensioners(BeltDriveXY& drive, double (&degrees)[2]) {
  // bisector(drive, 0) and bisector(drive, 1). Each span is taken once each way round: the two
  // differences are each other's negation, or both +0, so their lengths are equal to the bit.
  const SpanXY& span0 = *drive.pulleys[0].span;
  const SpanXY& span1 = *drive.pulleys[1].span;
  const Point back0 = sub(span0.curr, span0.next);
  const Point ahead0 = sub(span0.next, span0.curr);
  const Point back1 = sub(span1.curr, span1.next);
  const Point ahead1 = sub(span1.next, span1.curr);
  const double length0 = magnitude(back0);
  const double length1 = magnitude(ahead1);
  const Point bisector0 = add(unitWith(back0, length0), unitWith(ahead1, length1));
  const Point bisector1 = add(unitWith(back1, length1), unitWith(ahead0, length0));
  const DirectionPair both = directions(bisector0, bisector1);
  degrees[0] = both.first;
  degrees[1] = both.second;
  drive.pulleys[0].tensioner->takeDirection(both.first);
  drive.pulleys[1].tensioner->takeDirection(both.second);
}

namespace {

// Out of line, so that takeDirection stays small enough to inline.
[[noreturn, gnu::noinline, gnu::cold]] void throwNonFiniteAngle(double degrees) {
  throw NonFiniteValueError("Tensioner angle is not a finite number: " + formatDouble(degrees));
}

}  // namespace

void TensionerXY::takeDirection(double degrees) {
  if (!std::isfinite(degrees)) throwNonFiniteAngle(degrees);
  const double whole = roundHalfAway(degrees);
  angle = whole == 360 ? 0 : whole;
}

}  // namespace quorvane
