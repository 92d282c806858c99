#include "quorvane_belt_data/models/drive_geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/models/base_belt_data.h"
#include "quorvane_belt_data/models/belt_drive_type.h"
#include "quorvane_belt_data/models/product_line.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane::drive_geometry {

double diameterDifferential(const BeltDriveType& type, const BaseBeltData& data) {
  if (!ProductLines::isFrictionLine(type)) return 0;
  return data.index().datumDifferential(type);
}

namespace {

// direction's steps after its arc tangent, `slope` = atan(y / x) * 180 / pi, for x != 0.
double directionFromSlope(double x, double y, double slope) {
  double angle = slope;
  if (x < 0) angle += 180;
  if (x > 0 && y < 0) angle += 360;
  return angle;
}

double slopeOf(double x, double y) {
  const double q = y / x;
  // atan(+-0) is +-0, so a vector along the x axis, as the bisectors of a level drive are, needs
  // no arc tangent.
  return (q == 0 ? q : std::atan(q)) * 180 / std::numbers::pi;
}

}  // namespace

double direction(double x, double y) {
  if (x != 0) return directionFromSlope(x, y, slopeOf(x, y));
  return y >= 0 ? 90 : 270;
}

DirectionPair directions(const Point& a, const Point& b) {
  const bool opposite = std::bit_cast<std::uint64_t>(b.x) == std::bit_cast<std::uint64_t>(-a.x) &&
                        std::bit_cast<std::uint64_t>(b.y) == std::bit_cast<std::uint64_t>(-a.y);
  if (!opposite || a.x == 0) return {direction(a.x, a.y), direction(b.x, b.y)};
  const double slope = slopeOf(a.x, a.y);
  return {directionFromSlope(a.x, a.y, slope), directionFromSlope(b.x, b.y, slope)};
}

Point tangentNormal(const Point& ca, double ra, const Point& cb, double rb) {
  const Point d = sub(cb, ca);
  const double c2 = d.x * d.x + d.y * d.y;
  const double r = rb - ra;
  const double root = std::sqrt(c2 - r * r);
  const double u = std::clamp((-r * d.y - root * d.x) / c2, -1.0, 1.0);
  double v = std::asin(u);
  // asin leaves the sign of the cosine open. Testing the candidate against N . d = -r cannot tell
  // the two apart when d.x is tiny (a drive turned to almost vertical), so take the sign of the
  // exact cosine, (-r * d.x + root * d.y) / c2, instead.
  if (d.x != 0) {
    if (-r * d.x + root * d.y < 0) v = std::numbers::pi - v;
  } else if (d.y < 0) {
    v = std::numbers::pi - v;
  }
  return {std::cos(v), std::sin(v)};
}

Point TangentNormals::of(const Point& ca, double ra, const Point& cb, double rb) {
  // Compared bit for bit: equal values of another sign of zero may give other bits.
  auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  for (int k = 0; k < _count; ++k) {
    const Entry& e = _entries[k];
    if (same(e.ca.x, ca.x) && same(e.ca.y, ca.y) && same(e.ra, ra) && same(e.cb.x, cb.x) &&
        same(e.cb.y, cb.y) && same(e.rb, rb)) {
      return e.normal;
    }
  }
  const Point normal = tangentNormal(ca, ra, cb, rb);
  _entries[_next] = Entry{ca, cb, ra, rb, normal};
  _next = (_next + 1) % 2;
  if (_count < 2) ++_count;
  return normal;
}

Point unitOf(double degrees) {
  const double theta = degrees * std::numbers::pi / 180;
  return {std::cos(theta), std::sin(theta)};
}

double roundChecked(double value, int places, const char* what) {
  if (!std::isfinite(value)) {
    throw NonFiniteValueError(std::string(what) +
                              " is not a finite number: " + formatDouble(value));
  }
  return MathUtils::roundPlaces(value, places);
}

}  // namespace quorvane::drive_geometry
