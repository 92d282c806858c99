#include "quorvane_belt_data/models/adjustable_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/models/adjustable_halving.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"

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

// Arc angle and length of PulleyXY::validatePulley from the two tangent points.
struct ArcGeometry {
  double angle, length;
};
ArcGeometry arcOf(const Point& origin, const Point& arcCurr, const Point& arcPrev, double ownE) {
  const Point toEnd = sub(arcCurr, origin);
  const Point toStart = sub(arcPrev, origin);
  const double s = direction(toEnd.x, toEnd.y);
  const double u = direction(toStart.x, toStart.y);
  const double angle = s >= u ? s - u : s - u + 360;
  return {angle, angle * ownE * std::numbers::pi / 360};
}

// The collision flags validation gives the two pulleys, with its arithmetic; the length is left
// to the caller. Each pulley's test is the other's: the squared distances are equal (o1 - o0 is
// exactly -(o0 - o1)), and so are the reaches, (d1 + dd) + (d0 + dd) either way round, as
// addition commutes exactly; so both pulleys touch or neither does. Gives the squared distance
// of the centres in `squaredDistance`, when asked.
AdjustableProbe touching(const BeltDriveXY& drive, int adjustable, double dd, const Point& position,
                         double* squaredDistance = nullptr) {
  const PulleyXY& p0 = drive.pulleys[0];
  const PulleyXY& p1 = drive.pulleys[1];
  const Point o0 = adjustable == 0 ? position : *p0.origin;
  const Point o1 = adjustable == 1 ? position : *p1.origin;
  const double ownE0 = p0.diameter + dd;
  const Point d = sub(o1, o0);
  const double reach = (p1.diameter + dd + ownE0) / 2;
  const double c2 = d.x * d.x + d.y * d.y;
  if (squaredDistance) *squaredDistance = c2;
  const bool touches = c2 - reach * reach < 0;
  AdjustableProbe result;
  result.ownCollision = touches;
  result.collision = touches;
  result.apart = !touches;
  return result;
}

}  // namespace

AdjustableSearch::AdjustableSearch(const BeltDriveType& type, const BaseBeltData& data,
                                   bool accelerated)
    : _type(&type),
      _data(&data),
      _accelerated(accelerated),
      _differential(diameterDifferential(type, data)),
      _standardLengths(BeltDriveUtils::standardLengths(type, data)) {}

bool AdjustableSearch::isStandardLength(double length) const {
  return BeltDriveUtils::isStandardLengthIn(_standardLengths, length);
}

std::optional<AdjustableSearch::Key> AdjustableSearch::keyFor(const BeltDriveXY& drive) {
  if (drive.pulleys.size() != 2) return std::nullopt;
  const int adjustable = drive.belt.adjustableIndex;
  if (adjustable != 0 && adjustable != 1) return std::nullopt;
  const PulleyXY& own = drive.pulleys[static_cast<std::size_t>(adjustable)];
  const PulleyXY& other = drive.pulleys[static_cast<std::size_t>(1 - adjustable)];
  // Records shared between the two pulleys would be written twice by one validation.
  if (own.span == other.span || own.arc == other.arc || own.tensioner == other.tensioner) {
    return std::nullopt;
  }
  return Key{adjustable, own.diameter, other.diameter, *other.origin};
}

bool AdjustableSearch::sameKey(const Key& key) const {
  return _key && _key->adjustable == key.adjustable && _key->ownDiameter == key.ownDiameter &&
         _key->otherDiameter == key.otherDiameter && _key->other.x == key.other.x &&
         _key->other.y == key.other.y;
}

bool AdjustableSearch::holdsPairOf(const BeltDriveXY& drive) const {
  // keyFor(drive) and sameKey in one pass, without building the key.
  if (!_key || drive.pulleys.size() != 2 || drive.belt.adjustableIndex != _key->adjustable) {
    return false;
  }
  const PulleyXY& own = drive.pulleys[static_cast<std::size_t>(_key->adjustable)];
  const PulleyXY& other = drive.pulleys[static_cast<std::size_t>(1 - _key->adjustable)];
  if (own.span == other.span || own.arc == other.arc || own.tensioner == other.tensioner) {
    return false;
  }
  return own.diameter == _key->ownDiameter && other.diameter == _key->otherDiameter &&
         other.origin->x == _key->other.x && other.origin->y == _key->other.y;
}

bool AdjustableSearch::serves(const BeltDriveXY& drive) {
  if (!_accelerated) return false;
  if (holdsPairOf(drive)) return true;
  const std::optional<Key> key = keyFor(drive);
  if (!key) return false;
  if (!sameKey(*key)) {
    _key = key;
    _probes.clear();
    _validated.clear();
    _geometryAt.reset();
    _rest.reset();
    _endsStart.reset();
    _ends.clear();
    _lastEnds.reset();
    _lastBounded.reset();
    _knownEnds = KnownEnds{};
    _aim.reset();
    _solved.reset();
    const bool ownFirst = key->adjustable == 0;
    const double r0 = ((ownFirst ? key->ownDiameter : key->otherDiameter) + _differential) / 2;
    const double r1 = ((ownFirst ? key->otherDiameter : key->ownDiameter) + _differential) / 2;
    _pairWellApart2 =
        r0 >= 0.5 && r1 >= 0.5 && r0 < kFar && r1 < kFar && std::abs(_differential) < kFar
            ? wellApartSquared(r0, r1)
            : std::numeric_limits<double>::infinity();
    _pairNearest = std::sqrt(_pairWellApart2) * (1 + 1e-9);
    // touching()'s reach on the pair's figures.
    const double ownE0 = (ownFirst ? key->ownDiameter : key->otherDiameter) + _differential;
    const double reach =
        ((ownFirst ? key->otherDiameter : key->ownDiameter) + _differential + ownE0) / 2;
    _pairReach2 = reach * reach;
    _pairFixedNear = std::abs(key->other.x) < kFar && std::abs(key->other.y) < kFar;
  }
  return true;
}

// failsAtEnds' last tests, once _rest and _key are known to be set and the drive's belt to be
// the resting one: holdsPairOf(drive) && resting(drive, start), the pair and the resting pulley.
// Inline: stock-length loops ask for most lengths.
[[gnu::always_inline]] inline bool AdjustableSearch::stillResting(const BeltDriveXY& drive) const {
  const PulleyXY& own = drive.pulleys[static_cast<std::size_t>(_key->adjustable)];
  const PulleyXY& other = drive.pulleys[static_cast<std::size_t>(1 - _key->adjustable)];
  if (own.span == other.span || own.arc == other.arc || own.tensioner == other.tensioner) {
    return false;
  }
  if (!(own.diameter == _key->ownDiameter && other.diameter == _key->otherDiameter &&
        other.origin->x == _key->other.x && other.origin->y == _key->other.y)) {
    return false;
  }
  const std::shared_ptr<Point>& origin = own.origin;
  return origin.get() == _rest->origin && origin.use_count() == 1 && keyOf(*origin) == _rest->start;
}

inline bool AdjustableSearch::beyondKnownEnds(double farthest, double nearest,
                                              double target) const {
  // Where the closed form holds, validation's length lies within kClosedFormBound of it, and it
  // rises with the squared centre distance (its own rounding far below 1e-5 mm). An end no
  // farther from the fixed pulley than a remembered end then has a belt at most 2 *
  // kClosedFormBound longer than the length remembered there, whether that is validation's or
  // the closed form's: with the target kBeyondKnownEnd over it, both travel ends are short of the
  // target by more than 0.01 mm and neither touches the other pulley, so the search stops at
  // them. The same holds the other way round for ends no nearer than a remembered one.
  const KnownEnds& known = _knownEnds;
  if (target >= known.farLength + kBeyondKnownEnd && farthest <= known.farC2) return true;
  return target <= known.nearLength - kBeyondKnownEnd && nearest >= known.nearC2;
}

inline bool AdjustableSearch::failsAtRestingEnds(const BeltDriveXY& drive, const Point& start,
                                                 double forwardTravel, double backwardTravel,
                                                 double target) {
  // The drive's length is the resting one, bit for bit.
  if (!std::isfinite(target) || !(std::abs(target - _rest->length) >= kLengthTolerance))
    return false;
  // Ends once stored never change until the table is emptied, which forgets this summary too.
  const PositionKey travels = keyOf(Point{forwardTravel, backwardTravel});
  if (!_lastEnds || _lastEnds->travels != travels) {
    // Travels kept with their end distances have no remembered ends: ends() forgets them when it
    // remembers some, so the table need not be asked again.
    const bool bounded = _lastBounded && _lastBounded->travels == travels;
    const Ends* found = bounded ? nullptr : _ends.find(Point{forwardTravel, backwardTravel});
    if (!found) {
      // Ends not met before: moveAdjustable works them out along the resting drive's
      // adjustment angle. Their distances are kept for the next call with the same travels.
      if (!bounded) {
        _lastBounded.emplace(BoundedEnds{
            .travels = travels,
            .distances =
                endDistances(start, unitFor(_rest->adjustAngle), forwardTravel, backwardTravel)});
      }
      const std::optional<std::pair<double, double>>& distances = _lastBounded->distances;
      // The cheaper test first.
      if (!distances) return false;
      if (!stillResting(drive)) return false;
      return beyondKnownEnds(distances->first, distances->second, target);
    }
    _lastEnds.emplace(
        EndsSummary{.travels = travels,
                    .high = found->high.length,
                    .low = found->low.length,
                    .highClosed = !found->high.exact,
                    .lowClosed = !found->low.exact,
                    .anyOwnCollision = found->high.ownCollision || found->low.ownCollision});
  }
  const EndsSummary& ends = *_lastEnds;
  if (ends.anyOwnCollision) return false;
  // A remembered closed-form length decides only a target it lies far from.
  if ((ends.highClosed && std::abs(target - ends.high) < kLengthTolerance + kClosedFormBound) ||
      (ends.lowClosed && std::abs(target - ends.low) < kLengthTolerance + kClosedFormBound)) {
    return false;
  }
  if ((target - ends.high) * (target - ends.low) < 0) return false;
  return stillResting(drive);
}

bool AdjustableSearch::failsAtEnds(const BeltDriveXY& drive, const Point& start,
                                   double forwardTravel, double backwardTravel, double target) {
  // Each test below is one Belt::moveAdjustable makes before it would search: the call would
  // get as far as the remembered ends and stop there with nothing changed. Stock-length loops
  // ask for most lengths, so holdsPairOf and resting are made here in one pass, the cheapest
  // tests first (the answer is their conjunction, whatever the order).
  if (!_accelerated || !_rest || drive.solutionType == TSolutionType::stSpecific) return false;
  const double length = drive.belt.length;
  const Rest& rest = *_rest;
  if (length == 0 || !_key || drive.pulleys.size() != 2 ||
      drive.belt.adjustableIndex != _key->adjustable ||
      std::bit_cast<std::uint64_t>(length) != std::bit_cast<std::uint64_t>(rest.length) ||
      std::bit_cast<std::uint64_t>(drive.belt.adjustAngle) !=
          std::bit_cast<std::uint64_t>(rest.adjustAngle) ||
      keyOf(start) != rest.start) {
    return false;
  }
  return failsAtRestingEnds(drive, start, forwardTravel, backwardTravel, target);
}

double AdjustableSearch::wellApartSquared(double r0, double r1) {
  const double r = r1 - r0;
  const double m2 = std::min(r0, r1) * std::min(r0, r1);
  return std::max(m2 * r * r / (m2 - 2e-4), r * r / (1 - 1e-6)) * (1 + 1e-9);
}

std::optional<double> AdjustableSearch::closedFormDistance(const Point& position) const {
  // touching()'s arithmetic on the pair's figures, which are the drive's while it rests.
  const Point& fixed = _key->other;
  const Point d = _key->adjustable == 0 ? sub(fixed, position) : sub(position, fixed);
  const double c2 = d.x * d.x + d.y * d.y;
  if (c2 - _pairReach2 < 0) return std::nullopt;
  if (!(c2 >= _pairWellApart2 && std::abs(position.x) < kFar && std::abs(position.y) < kFar &&
        _pairFixedNear)) {
    return std::nullopt;
  }
  return c2;
}

void AdjustableSearch::noteEnds(const Ends& ends) {
  for (const auto& [at, probe] :
       {std::pair{ends.highAt, ends.high}, std::pair{ends.lowAt, ends.low}}) {
    if (!probe.apart || probe.ownCollision || probe.collision || !std::isfinite(probe.length)) {
      continue;
    }
    const std::optional<double> c2 = closedFormDistance(at);
    if (!c2) continue;
    if (*c2 > _knownEnds.farC2) {
      _knownEnds.farC2 = *c2;
      _knownEnds.farLength = probe.length;
    }
    if (*c2 < _knownEnds.nearC2) {
      _knownEnds.nearC2 = *c2;
      _knownEnds.nearLength = probe.length;
    }
  }
}

std::optional<std::pair<double, double>> AdjustableSearch::endDistances(
    const Point& start, const Point& u, double forwardTravel, double backwardTravel) const {
  // The ends as the search works them out; beyond kFar they are left to it.
  const Point highAt = add(start, scale(u, forwardTravel));
  const Point lowAt = sub(start, scale(u, backwardTravel));
  if (!(std::abs(highAt.x) < kFar && std::abs(highAt.y) < kFar && std::abs(lowAt.x) < kFar &&
        std::abs(lowAt.y) < kFar)) {
    return std::nullopt;
  }
  const std::optional<double> high = closedFormDistance(roundedEnd(highAt, true));
  if (!high) return std::nullopt;
  const std::optional<double> low = closedFormDistance(roundedEnd(lowAt, false));
  if (!low) return std::nullopt;
  return std::pair{std::max(*high, *low), std::min(*high, *low)};
}

bool AdjustableSearch::stopsAtKnownEnds(const Point& start, const Point& u, double forwardTravel,
                                        double backwardTravel, double target) const {
  const KnownEnds& known = _knownEnds;
  if (!(std::isfinite(known.farC2) && target >= known.farLength + kBeyondKnownEnd) &&
      !(std::isfinite(known.nearC2) && target <= known.nearLength - kBeyondKnownEnd)) {
    return false;
  }
  const std::optional<std::pair<double, double>> distances =
      endDistances(start, u, forwardTravel, backwardTravel);
  return distances && beyondKnownEnds(distances->first, distances->second, target);
}

AdjustableSearch::Probe AdjustableSearch::probe(const BeltDriveXY& drive, const Point& position,
                                                double target) {
  const int adjustable = _key->adjustable;
  Probe& found = _probes.findOrInsert(position, [&] {
    Probe first = touching(drive, adjustable, _differential, position);
    if (!first.apart) return first;
    if (const std::optional<double> closed =
            closedFormLength(drive, adjustable, _differential, position)) {
      first.length = *closed;
      first.exact = false;
      return first;
    }
    return exactProbe(drive, position);
  });
  // Near the target only validation's own length can tell the side and the kLengthTolerance band.
  if (!found.exact && std::abs(target - found.length) < kLengthTolerance + kClosedFormBound) {
    found = exactProbe(drive, position);
  }
  return found;
}

AdjustableSearch::Probe AdjustableSearch::halvingProbe(const BeltDriveXY& drive,
                                                       const Point& position, double target) {
  const int adjustable = _key->adjustable;
  double c2 = 0;
  Probe first = touching(drive, adjustable, _differential, position, &c2);
  // What probe() remembers for touching pulleys.
  if (!first.apart) return first;
  if (!_aim || std::bit_cast<std::uint64_t>(_aim->target) != std::bit_cast<std::uint64_t>(target)) {
    aimAt(target);
  }
  if (c2 >= _aim->wellApart2 && (c2 <= _aim->shortBelow || c2 >= _aim->longAbove)) {
    const Point& fixed = *drive.pulleys[static_cast<std::size_t>(1 - adjustable)].origin;
    if (std::abs(position.x) < kFar && std::abs(position.y) < kFar && std::abs(fixed.x) < kFar &&
        std::abs(fixed.y) < kFar) {
      first.length = c2 <= _aim->shortBelow ? target - kStandInDistance : target + kStandInDistance;
      first.exact = false;
      return first;
    }
  }
  return probe(drive, position, target);
}

AdjustableSearch::Halving::Halving(AdjustableSearch& search, const BeltDriveXY& drive,
                                   double target)
    : _search(&search), _drive(&drive), _target(target) {
  // The operands of touching() and halvingProbe() that do not depend on the position.
  const int adjustable = search._key->adjustable;
  const PulleyXY& p0 = drive.pulleys[0];
  const PulleyXY& p1 = drive.pulleys[1];
  const double dd = search._differential;
  const double ownE0 = p0.diameter + dd;
  const double reach = (p1.diameter + dd + ownE0) / 2;
  _reach2 = reach * reach;
  _ownFirst = adjustable == 0;
  _fixed = *drive.pulleys[static_cast<std::size_t>(1 - adjustable)].origin;
  _fixedNear = std::abs(_fixed.x) < kFar && std::abs(_fixed.y) < kFar;
}

void AdjustableSearch::aimAt(double target) {
  // The closed form depends on the squared centre distance c2 alone, and for c > |r| it rises
  // with c, convexly (its slope 2 sqrt(c^2 - r^2) / c rises too). Solved for the target, it gives
  // squared distances below and above which the closed form lies at least kSettled short of or
  // over the target: there probe() would answer by the closed form (far from the target), or by
  // validation's length within kClosedFormBound of it, on the same side and outside the band.
  //  - wellApart2 keeps the closed form's own conditions true with a wide margin: the minimum
  //    radius times straight / c at least sqrt(2) * 0.01, and |r| / c at most sqrt(1 - 1e-6),
  //    below cos(5e-4), so the wrap angle stays over 1e-3 rad;
  //  - over: L(cB) >= L(c) + slope(c) (cB - c) by convexity, c the solve's last point; under:
  //    L(cA) <= L(c) - slope(cA) (c - cA), the tangent at cA lying below the curve at c;
  //  - the closed form's rounding, below 1e-5 mm for coordinates under kFar, and that of the
  //    squared distances move these lengths far less than the 0.0015 mm left over (kSettled less
  //    the band and kClosedFormBound).
  Aim aim;
  aim.target = target;
  _aim = aim;
  const bool ownFirst = _key->adjustable == 0;
  const double d0 = ownFirst ? _key->ownDiameter : _key->otherDiameter;
  const double d1 = ownFirst ? _key->otherDiameter : _key->ownDiameter;
  const double dd = _differential;
  const double r0 = (d0 + dd) / 2;
  const double r1 = (d1 + dd) / 2;
  // The pair's wellApartSquared, finite exactly where the radii pass serves()' tests, which are
  // these.
  const double wellApart2 = _pairWellApart2;
  if (!(std::isfinite(wellApart2) && std::abs(target) < kFar)) return;
  const double r = r1 - r0;
  const double nearest = _pairNearest;
  auto slopeAt = [&](double c) { return 2 * std::sqrt(c * c - r * r) / c; };
  double c = _solved ? _solved->c + (target - _solved->length) / _solved->slope
                     : (target - std::numbers::pi * (r0 + r1 - dd)) / 2;
  for (int i = 0; i < 8; ++i) {
    if (!(c >= nearest)) c = nearest;
    if (!(c < kFar)) return;
    const std::optional<double> length = closedFormOfSquared(r0, r1, dd, c * c);
    if (!length) return;
    const double slope = slopeAt(c);
    if (!(slope > 0)) return;
    _solved = Solved{c, *length, slope};
    const double miss = *length - target;
    if (c == nearest && miss > 0) {
      // Every distance at which the closed form holds gives a longer belt.
      if (miss >= 2 * kStandInDistance) {
        _aim->wellApart2 = wellApart2;
        _aim->longAbove = c * c;
      }
      return;
    }
    // The bounds below hold whatever the miss; near the target they are about as narrow as at
    // the solution itself, so a miss of a few hundredths needs no further step.
    if (std::abs(miss) < 0.05) {
      // Past the settling distance by the tangent at c, and back from it by a little more, the
      // slope being smaller there; the bound at cA is then checked with cA's own slope.
      const double over = c + (kSettled - miss) / slope;
      _aim->wellApart2 = wellApart2;
      _aim->longAbove = over * over;
      const double below = c - (kSettled + 5e-4 + miss) / slope;
      if (below >= nearest && *length + slopeAt(below) * (below - c) <= target - kSettled) {
        _aim->shortBelow = below * below;
      }
      return;
    }
    c -= miss / slope;
  }
}

AdjustableSearch::Probe AdjustableSearch::exactProbe(const BeltDriveXY& drive,
                                                     const Point& position) {
  // Written only where the pulleys stand apart.
  const Probe result = validatedProbe(drive, _key->adjustable, _differential, position, &_geometry);
  if (result.apart) _geometryAt = keyOf(position);
  return result;
}

AdjustableSearch::Probe AdjustableSearch::validatedProbe(const BeltDriveXY& drive, int adjustable,
                                                         double differential, const Point& position,
                                                         TwoPulleyGeometry* geometry) {
  // The arithmetic of PulleyXY::validatePulley, SpanXY::validateSpan and Belt::changed for two
  // pulleys, operation for operation, so the length is the same to the last bit.
  Probe result = touching(drive, adjustable, differential, position);
  if (!result.apart) return result;
  const PulleyXY& p0 = drive.pulleys[0];
  const PulleyXY& p1 = drive.pulleys[1];
  const Point o0 = adjustable == 0 ? position : *p0.origin;
  const Point o1 = adjustable == 1 ? position : *p1.origin;
  const double dd = differential;
  const double ownE0 = p0.diameter + dd;
  const double ownE1 = p1.diameter + dd;

  // The outgoing normal of one pulley is the incoming normal of the other: the same call.
  const double r0 = ownE0 / 2;
  const double r1 = ownE1 / 2;
  const Point out0 = tangentNormal(o0, r0, o1, r1);
  const Point out1 = tangentNormal(o1, r1, o0, r0);
  SpanGeometry span0{add(o0, scale(out0, r0)), add(o1, scale(out0, r1)), 0};
  span0.length = magnitude(sub(span0.next, span0.curr));
  SpanGeometry span1{add(o1, scale(out1, r1)), add(o0, scale(out1, r0)), 0};
  span1.length = magnitude(sub(span1.next, span1.curr));
  const Point arcPrev0 = add(o0, scale(out1, r0));
  const Point arcPrev1 = add(o1, scale(out0, r1));
  const ArcGeometry arcGeometry0 = arcOf(o0, span0.curr, arcPrev0, ownE0);
  const ArcGeometry arcGeometry1 = arcOf(o1, span1.curr, arcPrev1, ownE1);
  const double arc0 = arcGeometry0.length;
  const double arc1 = arcGeometry1.length;
  if (geometry) {
    geometry->parts[0] = {span0.curr, span0.next,         span0.length,       arcPrev0,
                          span0.curr, arcGeometry0.angle, arcGeometry0.length};
    geometry->parts[1] = {span1.curr, span1.next,         span1.length,       arcPrev1,
                          span1.curr, arcGeometry1.angle, arcGeometry1.length};
  }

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
  return result;
}

std::optional<double> AdjustableSearch::closedFormLength(const BeltDriveXY& drive, int adjustable,
                                                         double differential,
                                                         const Point& position) {
  // The open belt around two circles: 2 sqrt(c^2 - r^2) + pi (r0 + r1) + 2 r asin(r / c), with
  // r = r1 - r0. Validation finds the same path through the tangent points; where the circles
  // are well apart its rounding stays far below kClosedFormBound:
  //  - the one ill-conditioned step, asin near +-1 for a normal close to the line of centres,
  //    tilts both spans' normals by at most about 1e-8 rad, and the belt length is stationary
  //    in that tilt (span and arcs change by -r and +r per radian), so it moves by r * 1e-16;
  //  - every other step is a few roundings of coordinates and lengths under 1e7 mm;
  //  - the two spans lie on either side of the line of centres, at least
  //    min(r0, r1) * sqrt(c^2 - r^2) / c from it, so they cannot be found to cross;
  //  - neither arc comes near 0 or 360 degrees, where the angle's wrap could flip.
  const PulleyXY& p0 = drive.pulleys[0];
  const PulleyXY& p1 = drive.pulleys[1];
  const Point o0 = adjustable == 0 ? position : *p0.origin;
  const Point o1 = adjustable == 1 ? position : *p1.origin;
  const double r0 = (p0.diameter + differential) / 2;
  const double r1 = (p1.diameter + differential) / 2;
  if (!(std::abs(o0.x) < kFar && std::abs(o0.y) < kFar && std::abs(o1.x) < kFar &&
        std::abs(o1.y) < kFar && r0 >= 0.5 && r1 >= 0.5 && r0 < kFar && r1 < kFar &&
        std::abs(differential) < kFar)) {
    return std::nullopt;
  }
  const Point d = sub(o1, o0);
  return closedFormOfSquared(r0, r1, differential, d.x * d.x + d.y * d.y);
}

std::optional<double> AdjustableSearch::closedFormOfSquared(double r0, double r1,
                                                            double differential, double c2) {
  const double r = r1 - r0;
  const double straight2 = c2 - r * r;
  if (!(straight2 > 0)) return std::nullopt;
  const double c = std::sqrt(c2);
  const double straight = std::sqrt(straight2);
  if (std::min(r0, r1) * straight / c < 0.01) return std::nullopt;
  const double beta = std::asin(r / c);
  // Wrap angles pi -+ 2 beta, in radians.
  if (std::numbers::pi - 2 * std::abs(beta) < 1e-3) return std::nullopt;
  const double length = 2 * straight + std::numbers::pi * (r0 + r1) + 2 * r * beta;
  const double result = length - std::numbers::pi * differential;
  if (!std::isfinite(result)) return std::nullopt;
  return result;
}

bool AdjustableSearch::leavesNoTrace(const BeltDriveXY& drive, const Point& position,
                                     const Point& back) const {
  if (drive.pulleys.size() != 2) return false;
  const int adjustable = drive.belt.adjustableIndex;
  if (adjustable != 0 && adjustable != 1) return false;
  const PulleyXY& own = drive.pulleys[static_cast<std::size_t>(adjustable)];
  const PulleyXY& other = drive.pulleys[static_cast<std::size_t>(1 - adjustable)];
  if (own.span == other.span || own.arc == other.arc || own.tensioner == other.tensioner) {
    return false;
  }
  const double r0 = (drive.pulleys[0].diameter + _differential) / 2;
  const double r1 = (drive.pulleys[1].diameter + _differential) / 2;
  if (!(r0 >= 0.5 && r1 >= 0.5 && std::isfinite(r0) && std::isfinite(r1))) return false;
  // Apart, every pulley's step of validation is worked out afresh from the positions alone;
  // with both radii positive the tangents exist and every figure after them is finite.
  auto apartAt = [&](const Point& at) {
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return false;
    if (!touching(drive, adjustable, _differential, at).apart) return false;
    const Point o0 = adjustable == 0 ? at : *drive.pulleys[0].origin;
    const Point o1 = adjustable == 1 ? at : *drive.pulleys[1].origin;
    const Point d = sub(o1, o0);
    const double r = r1 - r0;
    const double c2 = d.x * d.x + d.y * d.y;
    return std::isfinite(c2) && c2 - r * r > 0;
  };
  return apartAt(position) && apartAt(back);
}

const AdjustableSearch::Validated* AdjustableSearch::validated(const Point& position) {
  return _validated.find(position);
}

const TwoPulleyGeometry* AdjustableSearch::geometry(const Point& position) const {
  if (!_geometryAt || *_geometryAt != keyOf(position)) return nullptr;
  return &_geometry;
}

void AdjustableSearch::rest(const Point& start, const Point* origin, double length,
                            double adjustAngle) {
  const PositionKey at = keyOf(start);
  if (_endsStart != at) {
    _endsStart = at;
    _ends.clear();
    _lastEnds.reset();
  }
  _lastBounded.reset();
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

bool AdjustableSearch::holdsValidated(const BeltDriveXY& drive, const Point& position) {
  if (!holdsPairOf(drive)) return false;
  const Validated* state = _validated.find(position);
  if (!state) return false;
  auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  auto samePoint = [&](const Point& a, const Point& b) { return same(a.x, b.x) && same(a.y, b.y); };
  const Point& at = *drive.pulleys[static_cast<std::size_t>(_key->adjustable)].origin;
  if (!samePoint(at, position)) return false;
  for (std::size_t i = 0; i < 2; ++i) {
    const PulleyXY& pulley = drive.pulleys[i];
    const Validated::PulleyPart& part = state->pulleys[i];
    const SpanXY& span = *pulley.span;
    const ArcXY& arc = *pulley.arc;
    if (pulley.isCollision != part.isCollision || span.visible != part.spanVisible ||
        span.collision != part.spanCollision || !same(span.length, part.spanLength) ||
        !samePoint(span.curr, part.spanCurr) || !samePoint(span.next, part.spanNext) ||
        arc.visible != part.arcVisible || arc.collision != part.arcCollision ||
        !same(arc.length, part.arcLength) || !same(arc.angle, part.arcAngle) ||
        !samePoint(arc.prev, part.arcPrev) || !samePoint(arc.curr, part.arcCurr) ||
        !same(pulley.tensioner->angle, part.tensionerAngle)) {
      return false;
    }
  }
  const Belt& belt = drive.belt;
  return belt.isCollision == state->isCollision &&
         belt.isStandardLength == state->isStandardLength && same(belt.length, state->length) &&
         same(belt.adjustAngle, state->adjustAngle);
}

Point AdjustableSearch::roundedEnd(const Point& at, bool forward) const {
  std::optional<std::pair<PositionKey, Point>>& kept = _roundedEnds[forward ? 0 : 1];
  const PositionKey key = keyOf(at);
  if (!kept || kept->first != key) kept.emplace(key, round3(at));
  return kept->second;
}

Point AdjustableSearch::unitFor(double degrees) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(degrees);
  if (!_unit || _unit->first != bits) _unit.emplace(bits, unitOf(degrees));
  return _unit->second;
}

}  // namespace quorvane
