#include "models/adjustable_search.h"

#include <bit>
#include <numbers>

#include "models/belt_drive_xy.h"
#include "models/drive_geometry.h"

namespace quorvane {

using namespace drive_geometry;

namespace {

struct SpanGeometry {
  Point curr, next;
  double length;
};

// The crossing test of SpanXY::validateSpan for span `a` against the other span `b`.
bool crosses(const SpanGeometry& own, const SpanGeometry& other) {
  const Point a = sub(own.next, own.curr);
  const Point w = sub(other.curr, own.curr);
  const Point b = sub(other.next, other.curr);
  const double f = b.x * a.y - b.y * a.x;
  if (f == 0) return false;
  const double g = (a.x * w.y - a.y * w.x) / f;
  const double h = (w.y * b.x - w.x * b.y) / f;
  return g > 0 && g < 1 && h > 0 && h < 1;
}

// Arc length of PulleyXY::validatePulley from the two tangent points.
double arcLength(const Point& origin, const Point& arcCurr, const Point& arcPrev, double ownE) {
  const Point toEnd = sub(arcCurr, origin);
  const Point toStart = sub(arcPrev, origin);
  const double s = direction(toEnd.x, toEnd.y);
  const double u = direction(toStart.x, toStart.y);
  const double angle = s >= u ? s - u : s - u + 360;
  return angle * ownE * std::numbers::pi / 360;
}

}  // namespace

AdjustableSearch::AdjustableSearch(const BeltDriveType& type, const BaseBeltData& data)
    : _type(&type), _data(&data), _differential(diameterDifferential(type, data)) {}

AdjustableSearch::PositionKey AdjustableSearch::keyOf(const Point& p) {
  return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)};
}

bool AdjustableSearch::serves(const BeltDriveXY& drive) {
  if (drive.pulleys.size() != 2) return false;
  const int adjustable = drive.belt.adjustableIndex;
  if (adjustable != 0 && adjustable != 1) return false;
  const PulleyXY& own = drive.pulleys[static_cast<std::size_t>(adjustable)];
  const PulleyXY& other = drive.pulleys[static_cast<std::size_t>(1 - adjustable)];
  // Records shared between the two pulleys would be written twice by one validation.
  if (own.span == other.span || own.arc == other.arc || own.tensioner == other.tensioner) {
    return false;
  }
  const Key key{adjustable, own.diameter, other.diameter, *other.origin};
  const bool same = _key && _key->adjustable == key.adjustable &&
                    _key->ownDiameter == key.ownDiameter &&
                    _key->otherDiameter == key.otherDiameter && _key->other.x == key.other.x &&
                    _key->other.y == key.other.y;
  if (!same) {
    _key = key;
    _probes.clear();
    _validated.reset();
    _rest.reset();
    _endsStart.reset();
    _ends.clear();
  }
  return true;
}

AdjustableSearch::Probe AdjustableSearch::probe(const BeltDriveXY& drive, const Point& position) {
  const PositionKey at = keyOf(position);
  if (const auto found = _probes.find(at); found != _probes.end()) return found->second;

  // The arithmetic of PulleyXY::validatePulley, SpanXY::validateSpan and Belt::changed for two
  // pulleys, operation for operation, so the length is the same to the last bit.
  const int adjustable = _key->adjustable;
  const PulleyXY& p0 = drive.pulleys[0];
  const PulleyXY& p1 = drive.pulleys[1];
  const Point o0 = adjustable == 0 ? position : *p0.origin;
  const Point o1 = adjustable == 1 ? position : *p1.origin;
  const double dd = _differential;

  const double ownE0 = p0.diameter + dd;
  const double ownE1 = p1.diameter + dd;
  bool c0 = false;
  bool c1 = false;
  {
    const Point d = sub(o1, o0);
    const double reach = (p1.diameter + dd + ownE0) / 2;
    c0 = d.x * d.x + d.y * d.y - reach * reach < 0;
  }
  {
    const Point d = sub(o0, o1);
    const double reach = (p0.diameter + dd + ownE1) / 2;
    c1 = d.x * d.x + d.y * d.y - reach * reach < 0;
  }
  Probe result;
  result.ownCollision = adjustable == 0 ? c0 : c1;
  if (c0 || c1) {
    result.collision = true;
    _probes.emplace(at, result);
    return result;
  }
  result.apart = true;

  // The outgoing normal of one pulley is the incoming normal of the other: the same call.
  const double r0 = ownE0 / 2;
  const double r1 = ownE1 / 2;
  const Point out0 = tangentNormal(o0, r0, o1, r1);
  const Point out1 = tangentNormal(o1, r1, o0, r0);
  SpanGeometry span0{add(o0, scale(out0, r0)), add(o1, scale(out0, r1)), 0};
  span0.length = magnitude(sub(span0.next, span0.curr));
  SpanGeometry span1{add(o1, scale(out1, r1)), add(o0, scale(out1, r0)), 0};
  span1.length = magnitude(sub(span1.next, span1.curr));
  const double arc0 = arcLength(o0, span0.curr, add(o0, scale(out1, r0)), ownE0);
  const double arc1 = arcLength(o1, span1.curr, add(o1, scale(out0, r1)), ownE1);

  double length = 0;
  bool collision = false;
  if (crosses(span0, span1)) {
    collision = true;
  } else {
    length += arc0 + span0.length;
    if (crosses(span1, span0)) {
      collision = true;
    } else {
      length += arc1 + span1.length;
    }
  }
  length -= std::numbers::pi * dd;
  if (collision) length = 0;
  result.length = length;
  result.collision = collision;
  _probes.emplace(at, result);
  return result;
}

const AdjustableSearch::Validated* AdjustableSearch::validated(const Point& position) const {
  if (!_validated || _validated->first != keyOf(position)) return nullptr;
  return &_validated->second;
}

void AdjustableSearch::rest(const Point& start, const Point* origin, double length,
                            double adjustAngle) {
  const PositionKey at = keyOf(start);
  if (_endsStart != at) {
    _endsStart = at;
    _ends.clear();
  }
  _rest = Rest{at, origin, length, adjustAngle};
}

bool AdjustableSearch::resting(const BeltDriveXY& drive, const Point& start) const {
  if (!_rest || _rest->start != keyOf(start)) return false;
  const std::shared_ptr<Point>& origin =
      drive.pulleys[static_cast<std::size_t>(_key->adjustable)].origin;
  return origin.get() == _rest->origin && origin.use_count() == 1 &&
         keyOf(*origin) == _rest->start &&
         std::bit_cast<std::uint64_t>(drive.belt.length) ==
             std::bit_cast<std::uint64_t>(_rest->length) &&
         std::bit_cast<std::uint64_t>(drive.belt.adjustAngle) ==
             std::bit_cast<std::uint64_t>(_rest->adjustAngle);
}

void AdjustableSearch::record(const Point& position, const Validated& state) {
  _validated.emplace(keyOf(position), state);
}

}  // namespace quorvane
