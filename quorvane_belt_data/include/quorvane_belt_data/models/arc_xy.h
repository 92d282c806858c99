#pragma once

#include <string>

#include "quorvane_belt_data/models/point.h"

namespace quorvane {

class BaseBeltData;
class BeltDriveType;
struct BeltDriveXY;

// The part of a pulley's circumference that the belt wraps.
struct ArcXY {
  bool visible = true;     // false while its pulley collides
  bool collision = false;  // a span of another pulley passes through this pulley
  double length = 0;       // on the effective diameter, mm
  double e = 0;            // effective pull, N
  double a = 0;            // stays 0; text form only
  double b = 0;            // stays 0; text form only
  double z = 0;            // stays 0; text form only
  double angle = 0;        // wrap angle, degrees in [0, 360)
  Point prev{};            // where the incoming span touches (start of the wrap)
  Point curr{};            // where the outgoing span leaves (end of the wrap)

  // Pass-through test of the other spans against pulley i (the owner of this record).
  void validateArc(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data, int i);
  // The same with the section's diameter differential already looked up.
  void validateArc(BeltDriveXY& drive, double differential, int i);

  std::string toString() const;
};

}  // namespace quorvane
