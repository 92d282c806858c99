#pragma once

// Plane-geometry helpers shared by the validation and motion code of the drive records.

#include <cmath>
#include <cstdint>

#include "quorvane_belt_data/models/point.h"

namespace quorvane {

class BaseBeltData;
class BeltDriveType;

namespace drive_geometry {

// A belt length within this of its target (mm) has reached it: the band every search for a belt
// length stops in.
inline constexpr double kLengthTolerance = 0.01;

inline Point add(const Point& a, const Point& b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point sub(const Point& a, const Point& b) {
  return {a.x - b.x, a.y - b.y};
}
inline Point scale(const Point& p, double k) {
  return {p.x * k, p.y * k};
}
inline double magnitude(const Point& p) {
  return std::sqrt(p.x * p.x + p.y * p.y);
}

// prev(i) and next(i) of a closed loop of n pulleys.
inline int prevIndex(int i, int n) {
  return ((i + n - 1) % n + n) % n;
}
inline int nextIndex(int i, int n) {
  return ((i + 1) % n + n) % n;
}

// Datum diameter differential of the section for V and ribbed belts (first matching row of the
// catalogue's datum column), 0 for every other type or when the catalogue has none.
double diameterDifferential(const BeltDriveType& type, const BaseBeltData& data);

// Direction of a vector in degrees, [0, 360); (0, y) gives 90 or 270.
double direction(double x, double y);
// direction(a.x, a.y) and direction(b.x, b.y). Where b is -a to the bit, as the bisectors at the
// two pulleys of a drive usually are, one arc tangent serves both: (-y) / (-x) is y / x exactly.
struct DirectionPair {
  double first, second;
};
DirectionPair directions(const Point& a, const Point& b);

// Unit normal of the belt span from pulley a (centre ca, effective radius ra) to pulley b: the
// span touches a at ca + ra * N and b at cb + rb * N.
Point tangentNormal(const Point& ca, double ra, const Point& cb, double rb);

// tangentNormal over the calls of one validation: a span's normal at the pulley it leaves is the
// same call as at the pulley it reaches, so each is worked out once.
class TangentNormals {
 public:
  Point of(const Point& ca, double ra, const Point& cb, double rb);

 private:
  struct Entry {
    Point ca{}, cb{};
    double ra = 0, rb = 0;
    Point normal{};
  };
  Entry _entries[2];
  int _count = 0;
  int _next = 0;
};

// Unit vector of the given direction in degrees.
Point unitOf(double degrees);

// Rounds to `places` decimals; a non-finite value throws NonFiniteValueError naming `what`.
double roundChecked(double value, int places, const char* what);
// One coordinate to 3 decimals: MathUtils::roundPlaces(value, 3) operation for operation where
// its arithmetic route settles the value, roundChecked (which throws on a non-finite value) where
// it does not. Inline, as the search loops round every position they try.
inline double round3Coordinate(double value) {
  const double magnitude = std::fabs(value * 1e3);
  if (magnitude < 0x1p52) {
    const double whole = static_cast<double>(static_cast<std::int64_t>(magnitude));
    const double fraction = magnitude - whole;
    const double margin = magnitude * 0x1p-50;
    bool up = fraction > 0.5;
    if (std::fabs(fraction - 0.5) <= margin) {
      const double error = std::fma(std::fabs(value), 1e3, -magnitude);
      const double offset = fraction - 0.5;
      up = offset > 0 || (offset == 0 && error >= 0);
    }
    const double result = (up ? whole + 1 : whole) / 1e3;
    return std::signbit(value) ? -result : result;
  }
  return roundChecked(value, 3, "Pulley position");
}
// Both coordinates to 3 decimals, as the positions of the adjustable pulley are kept.
inline Point round3(const Point& p) {
  return {round3Coordinate(p.x), round3Coordinate(p.y)};
}

}  // namespace drive_geometry
}  // namespace quorvane
