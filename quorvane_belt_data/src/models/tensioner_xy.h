#pragma once

#include <string>

#include "models/point.h"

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

  std::string toString() const;
};

}  // namespace quorvane
