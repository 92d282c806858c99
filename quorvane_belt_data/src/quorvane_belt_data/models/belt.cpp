#include "quorvane_belt_data/models/belt.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "quorvane_belt_data/calculation/belt_drive_utils.h"
#include "quorvane_belt_data/calculation/math_utils.h"
#include "quorvane_belt_data/models/adjustable_halving.h"
#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/arc_xy.h"
#include "quorvane_belt_data/models/belt_drive_xy.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/models/span_xy.h"
#include "quorvane_belt_data/models/tensioner_xy.h"
#include "quorvane_belt_data/util/diagnostics.h"
#include "quorvane_belt_data/util/number_text.h"

namespace quorvane {

using namespace drive_geometry;

namespace {

// Bound of every search loop below. Halving any finite step reaches exactly zero in fewer than
// 2100 steps, so no search that meets its own stopping rule gets this far.
constexpr int kMaxSearchSteps = 2200;

[[noreturn, gnu::cold, gnu::noinline]] void throwNonFinite(double value, const char* what) {
  throw NonFiniteValueError(std::string(what) + " is not a finite number: " + formatDouble(value));
}

// Positions are rounded and compared; a NaN or infinite input would make that meaningless.
// Inline, the message built only when thrown: every stock length's search checks its inputs.
inline void requireFinite(double value, const char* what) {
  if (!std::isfinite(value)) [[unlikely]]
    throwNonFinite(value, what);
}

double dot(const Point& a, const Point& b) {
  return a.x * b.x + a.y * b.y;
}

// SpanXY::validateSpan and ArcXY::validateArc over a drive of two pulleys, operation for
// operation: with no third pulley a span can only cross the other span, and an arc meets no span
// but the two that touch it.
void validateTwoSpansAndArcs(BeltDriveXY& drive) {
  for (std::size_t i = 0; i < 2; ++i) {
    SpanXY& span = *drive.pulleys[i].span;
    if (!span.visible) continue;
    span.collision = false;
    const SpanXY& other = *drive.pulleys[1 - i].span;
    if (!other.visible) continue;
    const Point a = sub(span.next, span.curr);
    const Point w = sub(other.curr, span.curr);
    const Point b = sub(other.next, other.curr);
    const double f = b.x * a.y - b.y * a.x;
    if (f == 0) continue;  // parallel
    const double g = (a.x * w.y - a.y * w.x) / f;
    const double h = (w.y * b.x - w.x * b.y) / f;
    if (g > 0 && g < 1 && h > 0 && h < 1) span.collision = true;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    ArcXY& arc = *drive.pulleys[i].arc;
    if (arc.visible) arc.collision = false;
  }
}

}  // namespace

Belt Belt::copyWith(const Changes& changes) const {
  Belt copy = *this;
  copy.upperLimit = changes.upperLimit.value_or(upperLimit);
  copy.lowerLimit = changes.lowerLimit.value_or(lowerLimit);
  copy.cost = 0;
  copy.catalogueName.clear();
  return copy;
}

void Belt::validate(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data) {
  const int n = static_cast<int>(drive.pulleys.size());
  const double dd = diameterDifferential(type, data);
  TangentNormals normals;
  for (int i = 0; i < n; ++i) drive.pulleys[i].validatePulley(drive, dd, i, normals);
  validateAfterPulleys(drive, type, data, dd);
}

void Belt::validateAfterPulleys(BeltDriveXY& drive, const BeltDriveType& type,
                                const BaseBeltData& data, double differential,
                                const AdjustableSearch* search) {
  const int n = static_cast<int>(drive.pulleys.size());
  const double dd = differential;
  if (n == 2) {
    validateTwoSpansAndArcs(drive);
  } else {
    for (int i = 0; i < n; ++i) drive.pulleys[i].span->validateSpan(drive, dd, i);
    for (int i = 0; i < n; ++i) drive.pulleys[i].arc->validateArc(drive, dd, i);
  }
  if (n == 2 && (adjustableIndex == 0 || adjustableIndex == 1)) {
    double degrees[2];
    TensionerXY::validateTwoTensioners(drive, degrees);
    changed(type, drive, data, dd, &degrees[adjustableIndex], search);
    return;
  }
  for (int i = 0; i < n; ++i) drive.pulleys[i].tensioner->validateTensioner(drive, i);
  changed(type, drive, data, dd);
}

void Belt::changed(const BeltDriveType& type, BeltDriveXY& drive, const BaseBeltData& data) {
  changed(type, drive, data, diameterDifferential(type, data));
}

void Belt::changed(const BeltDriveType& type, BeltDriveXY& drive, const BaseBeltData& data,
                   double differential) {
  changed(type, drive, data, differential, nullptr);
}

void Belt::changed(const BeltDriveType& type, BeltDriveXY& drive, const BaseBeltData& data,
                   double differential, const double* adjustDirection,
                   const AdjustableSearch* search) {
  try {
    isCollision = false;
    length = 0;
    for (const PulleyXY& pulley : drive.pulleys) {
      if (pulley.isCollision || pulley.span->collision || pulley.arc->collision) {
        isCollision = true;
        break;
      }
      length += pulley.arc->length + pulley.span->length;
    }
    // Arcs run on the effective diameter; the belt length belongs to the datum diameter.
    length -= std::numbers::pi * differential;
    if (isCollision) length = 0;
    isStandardLength = search ? search->isStandardLength(length)
                              : BeltDriveUtils::isStandardLength(type, data, length);

    double bisectorDirection = 0;
    if (adjustDirection) {
      bisectorDirection = *adjustDirection;
    } else {
      const int n = static_cast<int>(drive.pulleys.size());
      const SpanXY& own = *drive.pulleys.at(static_cast<std::size_t>(adjustableIndex)).span;
      const SpanXY& incoming =
          *drive.pulleys.at(static_cast<std::size_t>(prevIndex(adjustableIndex, n))).span;
      const Point t1 = BeltDriveUtils::normalize(sub(own.curr, own.next));
      const Point t2 = BeltDriveUtils::normalize(sub(incoming.next, incoming.curr));
      const Point bisector = add(t1, t2);
      bisectorDirection = direction(bisector.x, bisector.y);
    }
    double angle = roundChecked(bisectorDirection, 3, "Adjustment angle");
    if (angle < 0) angle += 360;
    if (angle >= 360) angle -= 360;
    adjustAngle = angle;
  } catch (const std::exception& e) {
    diagnostics::print(std::string("Error ") + e.what());
  }
}

namespace {

using Probe = AdjustableSearch::Probe;

// The halving of searchLength over a probe that validates each position afresh.
template <typename ProbeAt>
class FreshHalving {
 public:
  explicit FreshHalving(ProbeAt& probeAt) : _probeAt(&probeAt) {}
  Point next(const Point& longEnd, const Point& step) { return _at = round3(add(longEnd, step)); }
  Point roundedEnd(const Point& at, bool) const { return round3(at); }
  Probe probeNext() { return (*_probeAt)(_at); }
  int settledNext() const { return 0; }

 private:
  ProbeAt* _probeAt;
  Point _at{};
};

// The search of Belt::moveAdjustable from `start` along `u`, over a probe that gives what
// validation yields at a position; the halving towards the target steps through `halvingAt`
// (as AdjustableSearch::Halving), whose length needs only lie on the same side of the target as
// validation's, inside the kLengthTolerance band exactly when validation's does. Gives the position
// found, or none.
template <typename ProbeAt, typename HalvingAt>
std::optional<Point> searchLength(ProbeAt&& probeAt, HalvingAt&& halvingAt, Point start, Point u,
                                  double forwardTravel, double backwardTravel, double target) {
  // Asked for only where an end collides; the start is finite, so rounding it cannot throw.
  auto startRounded = [&] { return round3(start); };

  // Forward end; a colliding end is replaced by the farthest collision-free point found by
  // halving back towards the start, and the sign test then uses the gap at the start.
  Point high = halvingAt.roundedEnd(add(start, scale(u, forwardTravel)), true);
  Probe at = probeAt(high);
  double highGap = target - at.length;
  if (at.ownCollision) {
    at = probeAt(startRounded());
    highGap = target - at.length;
    if (at.ownCollision) return std::nullopt;
    Point colliding = high;
    Point step = sub(start, colliding);
    bool found = false;
    for (int n = 0; n < kMaxSearchSteps && !found; ++n) {
      step = scale(step, 0.5);
      const Point probe = round3(add(colliding, step));
      if (probeAt(probe).ownCollision) {
        colliding = probe;
      } else if (magnitude(step) < 0.1) {
        high = probe;
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }

  // Backward end: the back-off ends after a fixed number of halvings, colliding or not.
  Point low = halvingAt.roundedEnd(sub(start, scale(u, backwardTravel)), false);
  at = probeAt(low);
  double lowGap = target - at.length;
  if (at.ownCollision) {
    at = probeAt(startRounded());
    lowGap = target - at.length;
    if (at.ownCollision) return std::nullopt;
    Point colliding = low;
    Point step = sub(start, colliding);
    bool found = false;
    for (int n = 0; n < kMaxSearchSteps && !found; ++n) {
      step = scale(step, 0.5);
      const Point probe = round3(add(colliding, step));
      const bool collides = probeAt(probe).ownCollision;
      if (collides) colliding = probe;
      if (magnitude(step) < 0.1) {
        if (collides) return std::nullopt;
        low = probe;
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }

  // The target must lie between the two ends (a NaN gap fails as well).
  if (!(highGap * lowGap < 0)) return std::nullopt;

  // Bisection from the end that is too long towards the one that is too short.
  Point longEnd = highGap >= 0 ? low : high;
  const Point shortEnd = highGap >= 0 ? high : low;
  Point step = sub(shortEnd, longEnd);
  for (int n = 0; n < kMaxSearchSteps; ++n) {
    step = scale(step, 0.5);
    const Point probe = halvingAt.next(longEnd, step);
    // A stand-in lies kStandInDistance (> kLengthTolerance) short of or over a target under 1e7 mm,
    // clear of the other pulley: only its side counts, and the step ends the search only as the
    // last one.
    if (const int side = halvingAt.settledNext()) {
      if (side > 0) longEnd = probe;
      if (step.x == 0 && step.y == 0) return probe;
      continue;
    }
    at = halvingAt.probeNext();
    const double gap = target - at.length;
    if (gap <= 0) longEnd = probe;
    if (gap == 0 || std::abs(gap) < kLengthTolerance || (step.x == 0 && step.y == 0) ||
        at.collision) {
      if (at.collision) return std::nullopt;
      return probe;
    }
  }
  return std::nullopt;
}

// Writes every field of `state`.
void capture(const BeltDriveXY& drive, const Belt& belt, AdjustableSearch::Validated& state) {
  for (std::size_t i = 0; i < 2; ++i) {
    const PulleyXY& pulley = drive.pulleys[i];
    AdjustableSearch::Validated::PulleyPart& part = state.pulleys[i];
    part.isCollision = pulley.isCollision;
    part.spanVisible = pulley.span->visible;
    part.spanCollision = pulley.span->collision;
    part.spanLength = pulley.span->length;
    part.spanCurr = pulley.span->curr;
    part.spanNext = pulley.span->next;
    part.arcVisible = pulley.arc->visible;
    part.arcCollision = pulley.arc->collision;
    part.arcLength = pulley.arc->length;
    part.arcAngle = pulley.arc->angle;
    part.arcPrev = pulley.arc->prev;
    part.arcCurr = pulley.arc->curr;
    part.tensionerAngle = pulley.tensioner->angle;
  }
  state.isCollision = belt.isCollision;
  state.isStandardLength = belt.isStandardLength;
  state.length = belt.length;
  state.adjustAngle = belt.adjustAngle;
}

void restoreValidated(const AdjustableSearch::Validated& state, BeltDriveXY& drive, Belt& belt) {
  for (std::size_t i = 0; i < 2; ++i) {
    PulleyXY& pulley = drive.pulleys[i];
    const AdjustableSearch::Validated::PulleyPart& part = state.pulleys[i];
    pulley.isCollision = part.isCollision;
    pulley.span->visible = part.spanVisible;
    pulley.span->collision = part.spanCollision;
    pulley.span->length = part.spanLength;
    pulley.span->curr = part.spanCurr;
    pulley.span->next = part.spanNext;
    pulley.arc->visible = part.arcVisible;
    pulley.arc->collision = part.arcCollision;
    pulley.arc->length = part.arcLength;
    pulley.arc->angle = part.arcAngle;
    pulley.arc->prev = part.arcPrev;
    pulley.arc->curr = part.arcCurr;
    pulley.tensioner->angle = part.tensionerAngle;
  }
  belt.isCollision = state.isCollision;
  belt.isStandardLength = state.isStandardLength;
  belt.length = state.length;
  belt.adjustAngle = state.adjustAngle;
}

// What PulleyXY::validatePulley writes into both pulleys of a drive whose pulleys stand apart.
void applyPulleySteps(const TwoPulleyGeometry& geometry, BeltDriveXY& drive) {
  for (std::size_t i = 0; i < 2; ++i) {
    PulleyXY& pulley = drive.pulleys[i];
    const TwoPulleyGeometry::Part& part = geometry.parts[i];
    pulley.isCollision = false;
    pulley.span->visible = true;
    pulley.span->curr = part.spanCurr;
    pulley.span->next = part.spanNext;
    pulley.span->length = part.spanLength;
    pulley.arc->visible = true;
    pulley.arc->prev = part.arcPrev;
    pulley.arc->curr = part.arcCurr;
    pulley.arc->angle = part.arcAngle;
    pulley.arc->length = part.arcLength;
  }
}

}  // namespace

bool Belt::validateApart(BeltDriveXY& drive, const AdjustableSearch& search) {
  // The drives a search serves: two pulleys, one of them adjustable, records of their own.
  const bool served = drive.pulleys.size() == 2 && (adjustableIndex == 0 || adjustableIndex == 1) &&
                      drive.pulleys[0].span != drive.pulleys[1].span &&
                      drive.pulleys[0].arc != drive.pulleys[1].arc &&
                      drive.pulleys[0].tensioner != drive.pulleys[1].tensioner;
  if (!served) return false;
  // diameterDifferential of the search's type and catalogue, looked up when it was made.
  const double dd = search.differential();
  const Point& position = *drive.pulleys[static_cast<std::size_t>(adjustableIndex)].origin;
  TwoPulleyGeometry geometry;
  if (!AdjustableSearch::validatedProbe(drive, adjustableIndex, dd, position, &geometry).apart) {
    return false;
  }
  applyPulleySteps(geometry, drive);
  validateAfterPulleys(drive, search.type(), search.data(), dd, &search);
  return true;
}

void Belt::validate(BeltDriveXY& drive, const AdjustableSearch& search) {
  if (!validateApart(drive, search)) validate(drive, search.type(), search.data());
}

void Belt::validate(BeltDriveXY& drive, AdjustableSearch& search) {
  if (!validateApart(drive, search)) {
    validate(drive, search.type(), search.data());
    return;
  }
  // Apart, validation of the pair depends on the position alone (see moveAdjustable): a failed
  // search that goes back here restores this instead of validating again.
  if (search.serves(drive)) {
    const Point position = *drive.pulleys[static_cast<std::size_t>(adjustableIndex)].origin;
    search.record(position,
                  [&](AdjustableSearch::Validated& state) { capture(drive, *this, state); });
  }
}

bool Belt::moveAdjustable(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                          Point start, double forwardTravel, double backwardTravel, double target) {
  return moveAdjustable(drive, type, data, start, forwardTravel, backwardTravel, target, nullptr);
}

bool Belt::moveAdjustable(BeltDriveXY& drive, AdjustableSearch& search, Point start,
                          double forwardTravel, double backwardTravel, double target) {
  return moveAdjustable(drive, search.type(), search.data(), start, forwardTravel, backwardTravel,
                        target, &search);
}

void Belt::placeAdjustable(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                           const Point& position) {
  // Every probe stores a new point: a copied pulley shares the old one with its source.
  drive.pulleys.at(static_cast<std::size_t>(adjustableIndex)).origin =
      std::make_shared<Point>(position);
  validate(drive, type, data);
}

bool Belt::bisectToLength(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                          Point start, double forwardTravel, double backwardTravel, double target) {
  const PulleyXY& pulley = drive.pulleys.at(static_cast<std::size_t>(adjustableIndex));
  auto placed = [&](const Point& position) {
    placeAdjustable(drive, type, data, position);
    return Probe{.length = length, .ownCollision = pulley.isCollision, .collision = isCollision};
  };
  const std::optional<Point> found =
      searchLength(placed, FreshHalving(placed), start, unitOf(adjustAngle), forwardTravel,
                   backwardTravel, target);
  if (!found) placeAdjustable(drive, type, data, start);
  return found.has_value();
}

bool Belt::moveAdjustable(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                          Point start, double forwardTravel, double backwardTravel, double target,
                          AdjustableSearch* search) {
  // A belt already within the band of its target stays where it is.
  if (length == 0) return false;
  const double initialGap = target - length;
  if (initialGap == 0 || std::abs(initialGap) < kLengthTolerance) return true;

  requireFinite(start.x, "Start position");
  requireFinite(start.y, "Start position");
  requireFinite(forwardTravel, "Forward travel");
  requireFinite(backwardTravel, "Backward travel");
  requireFinite(target, "Target length");
  requireFinite(adjustAngle, "Adjustment angle");

  // An existing drive moves only as far as its pulley is free of collisions.
  if (drive.solutionType == TSolutionType::stSpecific) {
    const bool bracketed = bracket(
        drive, type, data,
        [&](double forward, double backward) {
          forwardTravel = forward;
          backwardTravel = backward;
        },
        forwardTravel, backwardTravel);
    if (!bracketed) {
      placeAdjustable(drive, type, data, start);
      return false;
    }
    return bisectToLength(drive, type, data, start, forwardTravel, backwardTravel, target);
  }
  // The bisection between the travel ends; a search that serves the drive runs the same one over
  // the positions it remembers.
  if (search && search->serves(drive)) {
    return bisectRemembered(drive, *search, start, forwardTravel, backwardTravel, target);
  }
  return bisectToLength(drive, type, data, start, forwardTravel, backwardTravel, target);
}

bool Belt::bisectRemembered(BeltDriveXY& drive, AdjustableSearch& search, Point start,
                            double forwardTravel, double backwardTravel, double target) {
  const BeltDriveType& type = search.type();
  const BaseBeltData& data = search.data();
  PulleyXY& pulley = drive.pulleys.at(static_cast<std::size_t>(adjustableIndex));
  auto place = [&](const Point& position) { placeAdjustable(drive, type, data, position); };
  auto plainSearch = [&] {
    return bisectToLength(drive, type, data, start, forwardTravel, backwardTravel, target);
  };

  auto probeAt = [&](const Point& position) { return search.probe(drive, position, target); };
  // Where the search's memory is left or set anew below, the pulley's point may be written in
  // place when no copied pulley shares it.
  auto moveTo = [&](const Point& position) {
    if (pulley.origin.use_count() == 1) {
      *pulley.origin = position;
    } else {
      pulley.origin = std::make_shared<Point>(position);
    }
  };

  // Resting where the last failed search left the drive, a target outside the plain travel
  // ends fails as well and would leave the drive exactly as it is.
  if (search.resting(drive, start)) {
    const AdjustableSearch::Ends& ends = search.ends(forwardTravel, backwardTravel, [&] {
      const Point u = search.unitFor(adjustAngle);
      AdjustableSearch::Ends found;
      found.highAt = search.roundedEnd(add(start, scale(u, forwardTravel)), true);
      found.lowAt = search.roundedEnd(sub(start, scale(u, backwardTravel)), false);
      found.high = probeAt(found.highAt);
      found.low = probeAt(found.lowAt);
      return found;
    });
    // A remembered closed-form length decides only a target it lies far from.
    auto near = [&](const Probe& end) {
      return !end.exact &&
             std::abs(target - end.length) < kLengthTolerance + AdjustableSearch::kClosedFormBound;
    };
    const Probe high = near(ends.high) ? probeAt(ends.highAt) : ends.high;
    const Probe low = near(ends.low) ? probeAt(ends.lowAt) : ends.low;
    if (!high.ownCollision && !low.ownCollision &&
        !((target - high.length) * (target - low.length) < 0)) {
      return false;
    }
  }
  search.leaveRest();
  const Point u = search.unitFor(adjustAngle);

  // The same search over remembered probes; the drive is validated once, where the search
  // ends. Validation at a position where the pulleys stand apart depends on that position
  // alone, so that leaves the drive as the probe-by-probe search would.
  // A search whose travel ends lie beyond remembered ones stops there, as it would with probes.
  std::optional<Point> found;
  if (!search.stopsAtKnownEnds(start, u, forwardTravel, backwardTravel, target)) {
    AdjustableSearch::Halving halvingAt(search, drive, target);
    found = searchLength(probeAt, halvingAt, start, u, forwardTravel, backwardTravel, target);
  }
  if (found) {
    // A position found before is restored as validated then; the search's last exact probe
    // already holds the pulleys' step of validation.
    if (const AdjustableSearch::Validated* state = search.validated(*found)) {
      moveTo(*found);
      restoreValidated(*state, drive, *this);
      return true;
    }
    if (const TwoPulleyGeometry* geometry = search.geometry(*found)) {
      moveTo(*found);
      applyPulleySteps(*geometry, drive);
      validateAfterPulleys(drive, type, data, search.differential(), &search);
    } else {
      place(*found);
    }
    search.record(*found,
                  [&](AdjustableSearch::Validated& state) { capture(drive, *this, state); });
    return true;
  }
  if (!search.probe(drive, start, target).apart) {
    // Back at a start where the pulleys touch, validation keeps spans of earlier probes.
    return plainSearch();
  }
  if (const AdjustableSearch::Validated* state = search.validated(start)) {
    moveTo(start);
    restoreValidated(*state, drive, *this);
  } else {
    // The pulleys stand apart at the start: its pulley steps are those of validatedProbe.
    TwoPulleyGeometry geometry;
    const TwoPulleyGeometry* steps = search.geometry(start);
    if (!steps) {
      AdjustableSearch::validatedProbe(drive, adjustableIndex, search.differential(), start,
                                       &geometry);
      steps = &geometry;
    }
    moveTo(start);
    applyPulleySteps(*steps, drive);
    validateAfterPulleys(drive, type, data, search.differential(), &search);
    search.record(start, [&](AdjustableSearch::Validated& state) { capture(drive, *this, state); });
  }
  search.rest(start, pulley.origin.get(), length, adjustAngle);
  return false;
}

bool Belt::bracket(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                   const TravelReceiver& receiver, double forwardTravel, double backwardTravel) {
  PulleyXY& pulley = drive.pulleys.at(static_cast<std::size_t>(adjustableIndex));
  const std::shared_ptr<Point> home = pulley.origin;
  double forwardLimit = 0;
  double backwardLimit = 0;
  restrain(
      drive, type, data,
      [&](double forward, double backward) {
        forwardLimit = forward;
        backwardLimit = backward;
      },
      forwardTravel, backwardTravel);
  requireFinite(adjustAngle, "Adjustment angle");
  requireFinite(forwardLimit, "Forward travel limit");
  requireFinite(backwardLimit, "Backward travel limit");
  const Point u = unitOf(adjustAngle);

  // Walks from home along u (sign +1) or against it (-1), halving the step and turning back on
  // a collision, until a collision-free position is pinned to within 0.01 mm. When the touching
  // position itself is collision-free and the probes creep up on it from the colliding side,
  // the position stops changing (or the step bound is reached) without meeting that rule: the
  // search then keeps the last collision-free position. Gives the distance from home, or -1
  // when no collision-free position was found at all.
  auto search = [&](double sign, double firstStep) {
    Point position = *home;
    std::optional<Point> lastFree;
    double step = firstStep;
    for (int n = 0; n < kMaxSearchSteps; ++n) {
      const Point next = add(position, scale(u, sign * step));
      if (n > 0 && next.x == position.x && next.y == position.y) break;
      position = next;
      pulley.origin = std::make_shared<Point>(position);
      validate(drive, type, data);
      if (length != 0) {
        if (n == 0) return magnitude(sub(position, *home));
        lastFree = position;
        step = std::abs(step) * 0.5;
      } else {
        step = -std::abs(step) * 0.5;
      }
      if (std::abs(step) < 0.01 && length > 0) return magnitude(sub(position, *home));
    }
    return lastFree ? magnitude(sub(*lastFree, *home)) : -1.0;
  };

  const double forward = search(1, forwardLimit);
  const double backward = forward < 0 ? -1.0 : search(-1, backwardLimit);

  pulley.origin = home;
  validate(drive, type, data);
  if (forward < 0 || backward < 0) return false;
  receiver(MathUtils::roundPlaces(std::max(forward - 1, 0.0), 3),
           MathUtils::roundPlaces(std::max(backward - 1, 0.0), 3));
  return true;
}

void Belt::restrain(BeltDriveXY& drive, const BeltDriveType& type, const BaseBeltData& data,
                    const TravelReceiver& receiver, double /*forwardTravel*/,
                    double /*backwardTravel*/) {
  const std::vector<PulleyXY>& pulleys = drive.pulleys;
  const std::size_t own = static_cast<std::size_t>(adjustableIndex);
  const PulleyXY& pulley = pulleys.at(own);
  const double dd = diameterDifferential(type, data);
  const Point u = unitOf(adjustAngle);

  double forward = 100000;  // no limit
  double backward = 100000;
  auto scan = [&](bool nearLineOnly) {
    for (std::size_t j = 0; j < pulleys.size(); ++j) {
      if (j == own) continue;
      const Point w = sub(*pulleys[j].origin, *pulley.origin);
      const double h = dot(u, w);  // how far ahead along u
      const double q = magnitude(sub(w, scale(u, h)));
      const bool inReach =
          !nearLineOnly || q < (pulleys[j].diameter + dd + pulley.diameter + dd) / 2;
      if (h >= 0 && h < forward && inReach) {
        forward = h;
      } else if (h <= 0 && -h < backward && inReach) {
        backward = -h;
      }
    }
  };
  scan(true);
  if (pulleys.size() == 2 && forward == 100000 && backward == 100000) scan(false);
  receiver(forward, backward);
}

}  // namespace quorvane
