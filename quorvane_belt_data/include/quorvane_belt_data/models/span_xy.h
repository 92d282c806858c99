#pragma once

#include <string>

#include "quorvane_belt_data/models/point.h"

namespace quorvane {

class BaseBeltData;
class BeltDriveType;
struct BeltDriveXY;

// The straight run of belt from a pulley's tangent point to the next pulley's.
struct SpanXY {
  bool visible = true;     // false while one of its two pulleys collides
  bool collision = false;  // crosses another span or passes through a third pulley
  double length = 0;       // mm
  Point curr{};            // tangent point on this pulley
  Point next{};            // tangent point on the next pulley
  double t = 0;            // tension ratio factor
  double c = 0;            // centrifugal tension term
  double un = 0;           // vibration frequency at run-in tension, Hz
  double nn = 0;           // vibration frequency at new-belt tension, Hz
  double q = 0;            // deflection for the deflection-force check, mm
  double uf = 0;           // deflection force at run-in tension, N
  double nf = 0;           // deflection force at new-belt tension, N

  // Crossing and pass-through tests of the span of pulley i (this record).
  void validateSpan(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data, int i);
  // The same with the section's diameter differential already looked up.
  void validateSpan(BeltDriveXY& drive, double differential, int i);

  std::string toString() const;
};

}  // namespace quorvane
