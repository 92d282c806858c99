/*
 * Small helpers for the drive calculation: point arithmetic, pulley width and the search for the
 * catalogue dimensions nearest to a wanted one. Both searches run in two steps: findLowHigh picks
 * the neighbouring values, then locate turns each value into an index and a count in the original
 * list.
 */
#include "calculation/belt_drive_utils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quorvane {

std::string FilterResult::toString() const {
  return "FilterResult(rl: " + std::to_string(rl) + ", rh: " + std::to_string(rh) +
         ", nl: " + std::to_string(nl) + ", nh: " + std::to_string(nh) +
         ", rln: " + std::to_string(rln) + ", rhn: " + std::to_string(rhn) +
         ", nln: " + std::to_string(nln) + ", nhn: " + std::to_string(nhn) + ")";
}

namespace BeltDriveUtils {

namespace {

struct LowHigh {
  double low;
  double high;
};

// -1 stands for "none": real dimensions are never negative.
LowHigh findLowHigh(const std::vector<double>& values, double target) {
  // The list must not be empty, since the iterators are dereferenced at once; both callers check
  // this first.
  const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
  const double min = *minIt;
  const double max = *maxIt;
  if (target < min) return {-1, min};
  if (target > max) return {max, -1};
  double low = min;
  double high = max;
  for (double v : values) {
    if (v > low && v <= target) low = v;
    if (v < high && v >= target) high = v;
  }
  // An exact match is reported as the high side only. With 100, 150 and 200, target 160 gives 150
  // and 200, while target 150 gives -1 and 150.
  if (low == high) low = -1;
  return {low, high};
}

void locate(const std::vector<double>& values, double wanted, int& index, int& count) {
  index = -1;
  count = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Exact comparison works because the wanted value was taken unchanged from the lists. With
    // duplicates the index is that of the last one: 150 in {100, 150, 150} gives index 2 and count
    // 2. The "none" value -1 matches nothing and leaves index -1 and count 0.
    if (values[i] == wanted) {
      index = static_cast<int>(i);
      ++count;
    }
  }
}

}  // namespace

bool isFriction(const BeltDriveType& type) {
  const int code = type.code;
  return code == 1 || (code >= 100 && code <= 132) || (code >= 148 && code <= 154);
}

Point fltToPoint(double x, double y) {
  return Point{x, y};
}

Point addVectors(const std::vector<Point>& points) {
  Point sum{0, 0};
  for (const Point& p : points) {
    sum.x += p.x;
    sum.y += p.y;
  }
  return sum;
}

Point subVectors(const std::vector<Point>& points) {
  // The first point is the starting value, so unlike addVectors, which gives (0, 0), an empty list
  // has no answer.
  if (points.empty()) throw std::invalid_argument("No element");
  Point result = points.front();
  for (std::size_t i = 1; i < points.size(); ++i) {
    result.x -= points[i].x;
    result.y -= points[i].y;
  }
  return result;
}

Point normalize(const Point& p) {
  const double length = std::sqrt(p.x * p.x + p.y * p.y);
  // A zero vector has no direction and is returned as it is; dividing would give NaN.
  if (length == 0) return p;
  return Point{p.x / length, p.y / length};
}

double getOverallWidth(const std::vector<PulleyXY>& pulleys) {
  double widest = 0;
  for (const PulleyXY& pulley : pulleys) {
    // The thickness stands in when a pulley is not standard or has no dWidth.
    const double width = pulley.isStandard && pulley.dWidth != 0 ? pulley.dWidth : pulley.thickness;
    widest = std::max(widest, width);
  }
  return widest;
}

FilterResult1 filterNearestDimensionIndices(const std::vector<double>& values, double target) {
  if (values.empty()) throw std::invalid_argument("No element");
  const LowHigh lh = findLowHigh(values, target);
  FilterResult1 result;
  locate(values, lh.low, result.lowIndex, result.lowCount);
  locate(values, lh.high, result.highIndex, result.highCount);
  return result;
}

FilterResult filterBeltDimensions(const std::vector<double>& driver,
                                  const std::vector<double>& driven, double target) {
  std::vector<double> common;
  for (double r : driver) {
    for (double n : driven) {
      if (r == n) common.push_back(r);
    }
  }
  FilterResult result;
  if (common.empty()) return result;
  // Only dimensions present in both lists compete. Driver {100, 120, 150} and driven {120, 150,
  // 180} share 120 and 150, so target 130 gives driver indices 1 and 2 and driven indices 0 and 1.
  // Duplicates in the shared list do no harm, as the counts come from the original lists.
  const LowHigh lh = findLowHigh(common, target);
  locate(driver, lh.low, result.rl, result.rln);
  locate(driver, lh.high, result.rh, result.rhn);
  locate(driven, lh.low, result.nl, result.nln);
  locate(driven, lh.high, result.nh, result.nhn);
  return result;
}

}  // namespace BeltDriveUtils
}  // namespace quorvane
