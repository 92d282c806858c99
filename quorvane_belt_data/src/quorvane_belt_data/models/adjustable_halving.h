#pragma once

// The probes of one halving search, defined apart from AdjustableSearch: only the search loops
// that step a halving include it, its steps inline.

#include <bit>
#include <cmath>
#include <cstdint>

#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/models/point.h"

namespace quorvane {

// halvingProbe() over the probes of one search towards one target, with what stays the same
// between them (the fixed pulley, the touching distance, the settling distances) read once.
class AdjustableSearch::Halving {
 public:
  Halving(AdjustableSearch& search, const BeltDriveXY& drive, double target);
  Probe operator()(const Point& position);

  // The steps of one halving, in the loop's order: next() gives the step's position,
  // round3(add(longEnd, step)) of the loop's long end and step; probeNext() is operator()
  // there.
  Point next(const Point& longEnd, const Point& step);
  Probe probeNext();
  // Where probeNext() would give a stand-in, the side of the target it gives (-1 short of it,
  // 1 over it); else 0.
  int settledNext();
  // The search's roundedEnd().
  Point roundedEnd(const Point& at, bool forward) const { return _search->roundedEnd(at, forward); }

 private:
  // operator() at `position`, `c2` its squared distance from the fixed pulley, `near` its
  // nearOf().
  Probe settle(const Point& position, double c2, bool near);
  // settle()'s side of a step clear of the other pulley that it answers by a stand-in, or 0.
  int settledSide(double c2, bool near);
  // True when the closed form takes the fixed pulley and the adjustable one at `position`.
  bool nearOf(const Point& position) const {
    return _fixedNear && std::abs(position.x) < kFar && std::abs(position.y) < kFar;
  }

  AdjustableSearch* _search;
  const BeltDriveXY* _drive;
  double _target;
  Point _fixed;
  bool _ownFirst;
  bool _fixedNear;
  double _reach2;
  bool _aimed = false;
  double _wellApart2 = 0, _shortBelow = 0, _longAbove = 0;
  // The step last given by next(): its position, squared centre distance and nearOf().
  Point _at{};
  double _c2 = 0;
  bool _near = false;
};

inline AdjustableProbe AdjustableSearch::Halving::operator()(const Point& position) {
  // halvingProbe's steps, in its order: the touching test of touching(), then the settling test.
  const Point d = _ownFirst ? Point{_fixed.x - position.x, _fixed.y - position.y}
                            : Point{position.x - _fixed.x, position.y - _fixed.y};
  return settle(position, d.x * d.x + d.y * d.y, nearOf(position));
}

inline Point AdjustableSearch::Halving::next(const Point& longEnd, const Point& step) {
  _at = drive_geometry::round3(drive_geometry::add(longEnd, step));
  const Point d = _ownFirst ? Point{_fixed.x - _at.x, _fixed.y - _at.y}
                            : Point{_at.x - _fixed.x, _at.y - _fixed.y};
  _c2 = d.x * d.x + d.y * d.y;
  _near = nearOf(_at);
  return _at;
}

inline AdjustableProbe AdjustableSearch::Halving::probeNext() {
  return settle(_at, _c2, _near);
}

inline AdjustableProbe AdjustableSearch::Halving::settle(const Point& position, double c2,
                                                         bool near) {
  if (c2 - _reach2 < 0) {
    return Probe{.length = 0, .ownCollision = true, .collision = true, .apart = false};
  }
  if (const int side = settledSide(c2, near)) {
    return Probe{.length = side < 0 ? _target - kStandInDistance : _target + kStandInDistance,
                 .apart = true,
                 .exact = false};
  }
  return _search->probe(*_drive, position, _target);
}

inline int AdjustableSearch::Halving::settledSide(double c2, bool near) {
  if (!_aimed) {
    if (!_search->_aim || std::bit_cast<std::uint64_t>(_search->_aim->target) !=
                              std::bit_cast<std::uint64_t>(_target)) {
      _search->aimAt(_target);
    }
    _aimed = true;
    _wellApart2 = _search->_aim->wellApart2;
    _shortBelow = _search->_aim->shortBelow;
    _longAbove = _search->_aim->longAbove;
  }
  if (c2 >= _wellApart2 && (c2 <= _shortBelow || c2 >= _longAbove) && near) {
    return c2 <= _shortBelow ? -1 : 1;
  }
  return 0;
}

inline int AdjustableSearch::Halving::settledNext() {
  return _c2 - _reach2 < 0 ? 0 : settledSide(_c2, _near);
}
}  // namespace quorvane
