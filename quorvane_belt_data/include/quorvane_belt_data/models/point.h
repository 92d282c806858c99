#pragma once

#include <cmath>
#include <string>

namespace quorvane {

// A position or vector in the drive plane, mm. Deliberately without value equality: code that
// compares positions compares the coordinates. Geometry stores new points instead of changing
// a point in place; only the engines write into a pulley's shared service-factor point.
struct Point {
  double x = 0;
  double y = 0;

  // "Point(x: 1.0, y: 2.5)"
  std::string toString() const;
};

// The engines' straight-line distance: the square root of the summed squares (not std::hypot,
// whose last bit can differ, and the rows are compared bit for bit).
inline double distance(const Point& a, const Point& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

}  // namespace quorvane
