#pragma once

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

}  // namespace quorvane
