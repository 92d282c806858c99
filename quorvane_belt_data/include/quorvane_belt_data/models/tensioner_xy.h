#pragma once

#include <string>

#include "quorvane_belt_data/models/point.h"

namespace quorvane {

struct BeltDriveXY;

// Tensioner record of a pulley; validation keeps `angle` current, nothing else reads it.
struct TensionerXY {
  bool visible = true;
  bool restrained = false;
  bool spring = false;
  bool autoAngle = true;
  double angle = 0;  // outward bisector at the pulley, whole degrees in [0, 360)
  double minValue = 0;
  double maxValue = 0;
  double ST = 0;
  double pivot = 0;
  Point B{};
  Point E{};
  Point O{};
  Point min{};
  Point max{1, 1};

  void validateTensioner(BeltDriveXY& drive, int i);
  // validateTensioner for both pulleys of a two-pulley drive, in order. Gives the unrounded
  // directions of the two bisectors, which Belt::changed works out again for its adjustment angle.
  static void validateTwoTensioners(BeltDriveXY& drive, double (&degrees)[2]);

  // The bisector of the belt's two directions at pulley i, and the angle it gives.
  static Point bisector(const BeltDriveXY& drive, int i);
  void takeDirection(double degrees);

  std::string toString() const;
};

}  // namespace quorvane
