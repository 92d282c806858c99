#pragma once

// Plane-geometry helpers shared by the validation and motion code of the drive records.

#include "models/point.h"

namespace quorvane {

class BaseBeltData;
class BeltDriveType;

namespace drive_geometry {

inline Point add(const Point& a, const Point& b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point sub(const Point& a, const Point& b) {
  return {a.x - b.x, a.y - b.y};
}
inline Point scale(const Point& p, double k) {
  return {p.x * k, p.y * k};
}
double magnitude(const Point& p);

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
// Both coordinates to 3 decimals, as the positions of the adjustable pulley are kept.
Point round3(const Point& p);

}  // namespace drive_geometry
}  // namespace quorvane
