#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "quorvane_belt_data/models/adjustable_probe.h"
#include "quorvane_belt_data/models/catalogue_index.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/models/point.h"
#include "quorvane_belt_data/models/position_table.h"

namespace quorvane {

class BaseBeltData;
class BeltDriveType;
struct BeltDriveXY;

// What one engine run's stock-length search remembers between calls of Belt::moveAdjustable:
// the belt length and collisions at every position the adjustable pulley was tried at, and the
// drive as validated at the requested position. Neighbouring stock lengths share their travel
// ends and the first halvings between them, and most end where they started, so each position
// is worked out once per pulley pair instead of once per stock length.
//
// Only two-pulley drives whose pulleys stand apart are remembered: there validation depends on
// the positions alone. The memory is keyed by the pair (diameters, the fixed pulley's position,
// which pulley moves) and starts again when that changes; every other drive takes the plain path.
//
// A search only asks whether a length is short of, over or within kLengthTolerance of its target.
// Where the closed form of the belt around two circles is well conditioned it answers that for a
// length far from the target; validation's own arithmetic runs only for lengths near it, so the
// answers, and the positions the search goes through, are those of validation.
class AdjustableSearch {
 public:
  // The memory of positions and the skip of stock lengths are an accelerator: with it off (a
  // calculation's run context says which, RunContext::accelerated) each search is the plain
  // halving, probe by probe, and no length is skipped. The rows are the same either way. It pays:
  // the whole new design over every offered type takes about 7 ms on one thread with it, 100-130
  // ms without (BM_NewDesignEveryOfferedType). Each shortcut below states what it saves: how much
  // longer that figure takes with it alone turned off.
  AdjustableSearch(const BeltDriveType& type, const BaseBeltData& data, bool accelerated = true);

  using Probe = AdjustableProbe;
  using Validated = ValidatedTwoPulleys;

  // A closed-form length is this close to validation's or closer; lengths within this much of
  // the kLengthTolerance band around the target are worked out exactly.
  static constexpr double kClosedFormBound = 1e-3;
  static constexpr double kLengthTolerance = drive_geometry::kLengthTolerance;

  const BeltDriveType& type() const { return *_type; }
  const BaseBeltData& data() const { return *_data; }
  // The section's diameter differential, as validation looks it up.
  double differential() const { return _differential; }
  // BeltDriveUtils::isStandardLength of the search's type and catalogue, their stock lengths
  // looked up once.
  bool isStandardLength(double length) const;

  // True when the drive is one this memory serves; forgets what it knew of another pair.
  bool serves(const BeltDriveXY& drive);
  // The probe at `position` of the adjustable pulley, worked out on first use, as validation
  // gives it. Its length is validation's where it lies within kLengthTolerance plus
  // kClosedFormBound of `target`; elsewhere it may be the closed form's (exact false), which is on
  // the same side of the target and outside the kLengthTolerance band. The closed form saves
  // about 8 % (0-16 % over eight measurements) against validation at every new position.
  Probe probe(const BeltDriveXY& drive, const Point& position, double target);
  // probe() for a step of a search's halving towards `target`. Where the centre distance alone
  // shows the closed form at least kSettled from the target, the length given is a stand-in on
  // that side (exact false) and nothing is worked out or remembered; elsewhere it is probe()'s.
  // The search's choices are those probe() gives, not the length: use it only there. The
  // stand-ins save 20-23 %.
  Probe halvingProbe(const BeltDriveXY& drive, const Point& position, double target);
  // halvingProbe() over the probes of one search towards one target (adjustable_halving.h).
  class Halving;

  // drive_geometry::unitOf(degrees); the last direction is kept, as the searches from one
  // resting drive all move along it. With roundedEnd()'s, this saves about 3 % (-1 to 11 % over
  // eight measurements).
  Point unitFor(double degrees);
  // drive_geometry::round3(at) of a forward (else backward) travel end; the last one of each is
  // kept, as the searches and skips of a stock-length loop mostly share their travel ends.
  Point roundedEnd(const Point& at, bool forward) const;

  // The probe as validation gives it, length to the bit; not remembered.
  static Probe validatedProbe(const BeltDriveXY& drive, int adjustable, double differential,
                              const Point& position, TwoPulleyGeometry* geometry = nullptr);
  // The closed-form length of the drive with the adjustable pulley at `position` (pulleys apart),
  // or none where the closed form is not known to stay within kClosedFormBound of validation's.
  static std::optional<double> closedFormLength(const BeltDriveXY& drive, int adjustable,
                                                double differential, const Point& position);
  // The same from the radii and the squared distance of the centres.
  static std::optional<double> closedFormOfSquared(double r0, double r1, double differential,
                                                   double c2);
  // True when validating the drive with the adjustable pulley at `position` and then again at
  // `back` leaves exactly what the second validation alone leaves, and neither can fail: two
  // pulleys standing apart at both positions, well enough that every figure is finite. A check
  // that would place the pulley there and back only to measure can then just measure: the
  // engines' clearance checks so save 9-15 %.
  bool leavesNoTrace(const BeltDriveXY& drive, const Point& position, const Point& back) const;
  // The drive as validated at `position` (pulleys apart), when it was recorded before. Restoring
  // it (or the last exact probe's geometry()) instead of validating again saves 18-34 %.
  const Validated* validated(const Point& position);
  // Records the drive as validated at `position`: `fill(state)` writes every field of the state,
  // in place.
  template <typename Fill>
  void record(const Point& position, Fill&& fill) {
    fill(_validated.findOrAdd(position));
  }
  // True when the drive, of the remembered pair, has its adjustable pulley at `position` and
  // holds, bit for bit, what was recorded as validated there: validating it there again would
  // change nothing. Skipping that validation saves 5-7 %.
  bool holdsValidated(const BeltDriveXY& drive, const Point& position);
  // The geometry at `position` when it is where validation's own length was last worked out.
  const TwoPulleyGeometry* geometry(const Point& position) const;

  // Travel ends of a search from the resting position: the positions and probes at both ends.
  struct Ends {
    Point highAt{}, lowAt{};
    Probe high, low;
  };
  // A failed search left the drive validated at `start` (its adjustable pulley's own point
  // `origin`, held nowhere else): remembered, so that the next search from there can tell from
  // its travel ends alone that it fails too, and then changes nothing. Without this the new
  // design takes 2.1-2.3 times as long.
  void rest(const Point& start, const Point* origin, double length, double adjustAngle);
  void leaveRest() { _rest.reset(); }
  // True when the drive still rests where the last failed search left it.
  bool resting(const BeltDriveXY& drive, const Point& start) const;
  // True when Belt::moveAdjustable(drive, *this, start, forwardTravel, backwardTravel, target)
  // on the drive's own belt is certain to return false at the travel ends of a search from the
  // resting position, changing nothing; a stock-length loop may then skip the call. The ends are
  // the remembered ones of these travels or, for travels not met before, ends that lie no farther
  // from (no nearer to) the fixed pulley than a remembered end whose belt is well short of (over)
  // the target. False whenever the call could do anything else.
  bool failsAtEnds(const BeltDriveXY& drive, const Point& start, double forwardTravel,
                   double backwardTravel, double target);
  // failsAtEnds over the lengths of one stock-length loop (adjustable_stock_skip.h).
  class StockSkip;
  // The travel ends of a search from the resting position with these travels; `ends` works
  // them out on first use.
  template <typename WorkOut>
  const Ends& ends(double forwardTravel, double backwardTravel, WorkOut&& workOut) {
    bool inserted = false;
    const Ends& found = _ends.findOrInsert(Point{forwardTravel, backwardTravel}, [&] {
      inserted = true;
      return workOut();
    });
    if (inserted) {
      noteEnds(found);
      if (_lastBounded && _lastBounded->travels == keyOf(Point{forwardTravel, backwardTravel})) {
        _lastBounded.reset();
      }
    }
    return found;
  }
  // A target at least this far over (short of) the belt at a remembered end is also beyond the
  // belt at every end no farther from (no nearer to) the fixed pulley.
  static constexpr double kBeyondKnownEnd = 0.03;
  // True when a search of the pair from `start` along `u` with these travels is certain to stop
  // at its travel ends, without a probe: both ends lie no farther from (no nearer to) the fixed
  // pulley than a remembered travel end of the pair whose belt is kBeyondKnownEnd short of (over)
  // the target, and neither touches the other pulley. Judging ends by the known ones (here and in
  // the skip) saves about 6 % (-4 to 15 % over eight measurements).
  bool stopsAtKnownEnds(const Point& start, const Point& u, double forwardTravel,
                        double backwardTravel, double target) const;

 private:
  struct Key {
    int adjustable = -1;
    double ownDiameter = 0;
    double otherDiameter = 0;
    Point other{};
  };
  using PositionKey = std::pair<std::uint64_t, std::uint64_t>;
  static PositionKey keyOf(const Point& p) {
    return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)};
  }
  // The pair of a drive this memory can serve, or none.
  static std::optional<Key> keyFor(const BeltDriveXY& drive);
  bool sameKey(const Key& key) const;
  // True when the drive is of the remembered pair: keyFor(drive) would give a key sameKey takes.
  bool holdsPairOf(const BeltDriveXY& drive) const;
  // The pair and the resting pulley tests of failsAtEnds.
  bool stillResting(const BeltDriveXY& drive) const;
  // failsAtEnds once its tests of the drive's belt, the pair and the start have passed: the
  // target's and the travel ends' tests, and stillResting.
  bool failsAtRestingEnds(const BeltDriveXY& drive, const Point& start, double forwardTravel,
                          double backwardTravel, double target);
  // validatedProbe, its geometry kept for the validation that may follow at the same position.
  Probe exactProbe(const BeltDriveXY& drive, const Point& position);
  // Works out _aim for `target`.
  void aimAt(double target);
  // The squared centre distance from which the closed form's own conditions hold with a wide
  // margin for radii r0 and r1 (see aimAt).
  static double wellApartSquared(double r0, double r1);
  // The squared distance of the adjustable pulley at `position` from the fixed one of the pair,
  // as touching() works it out, when the closed form holds there (pulleys apart, well apart,
  // coordinates and radii within kFar); else none.
  std::optional<double> closedFormDistance(const Point& position) const;
  // Keeps the remembered ends farthest from and nearest to the fixed pulley.
  void noteEnds(const Ends& ends);
  // The larger and the smaller squared distance from the fixed pulley of the travel ends of a
  // search from `start` along `u`, where the closed form holds at both; else none.
  std::optional<std::pair<double, double>> endDistances(const Point& start, const Point& u,
                                                        double forwardTravel,
                                                        double backwardTravel) const;
  // stopsAtKnownEnds for ends at these squared distances.
  bool beyondKnownEnds(double farthest, double nearest, double target) const;

  // Coordinates and radii the closed form is known for stay below this.
  static constexpr double kFar = 1e7;
  // How far a stand-in length lies from its target.
  static constexpr double kStandInDistance = 0.02;
  // How far from the target the closed form must lie for a halving step to take a stand-in:
  // validation's length is then more than kLengthTolerance plus kClosedFormBound away, outside the
  // band.
  static constexpr double kSettled = 0.0125;

  const BeltDriveType* _type;
  const BaseBeltData* _data;
  bool _accelerated;
  double _differential;
  const std::vector<CatalogueIndex::Entry>* _standardLengths;
  std::optional<Key> _key;
  PositionTable<Probe> _probes;
  PositionTable<Validated> _validated;
  // The geometry of the last exact probe where the pulleys stood apart, and its position; the
  // geometry is written in place by each such probe.
  std::optional<PositionKey> _geometryAt;
  TwoPulleyGeometry _geometry;
  struct Rest {
    PositionKey start;
    const Point* origin;
    double length;
    double adjustAngle;
  };
  std::optional<Rest> _rest;
  // Ends of searches from the resting start, by travels; kept while the start stays the same.
  std::optional<PositionKey> _endsStart;
  PositionTable<Ends> _ends;
  // What failsAtEnds reads of the ends it last used, by their travels' bits.
  struct EndsSummary {
    PositionKey travels;
    double high = 0, low = 0;
    bool highClosed = false, lowClosed = false;
    bool anyOwnCollision = false;
  };
  std::optional<EndsSummary> _lastEnds;
  // Of the travel ends remembered for the pair where the closed form holds: the largest squared
  // centre distance and its belt length, and the smallest and its belt length.
  struct KnownEnds {
    double farC2 = -std::numeric_limits<double>::infinity(), farLength = 0;
    double nearC2 = std::numeric_limits<double>::infinity(), nearLength = 0;
  };
  KnownEnds _knownEnds;
  // The end distances failsAtEnds last worked out for travels not remembered, by their bits;
  // kept while the drive rests where it did.
  struct BoundedEnds {
    PositionKey travels;
    std::optional<std::pair<double, double>> distances;
  };
  std::optional<BoundedEnds> _lastBounded;
  // wellApartSquared of the pair, or infinity where its radii are beyond the closed form.
  double _pairWellApart2 = std::numeric_limits<double>::infinity();
  // touching()'s squared reach of the pair, and whether the closed form takes its fixed pulley.
  double _pairReach2 = 0;
  bool _pairFixedNear = false;
  // The nearest centre distance aimAt's solve takes for the pair: sqrt(_pairWellApart2), a
  // little over, as aimAt worked it out per target.
  double _pairNearest = std::numeric_limits<double>::infinity();
  // Squared centre distances at and beyond wellApart2 that settle a halving probe's side of one
  // target: up to shortBelow short of it, from longAbove over it (none by default).
  struct Aim {
    double target = 0;
    double wellApart2 = std::numeric_limits<double>::infinity();
    double shortBelow = -std::numeric_limits<double>::infinity();
    double longAbove = std::numeric_limits<double>::infinity();
  };
  std::optional<Aim> _aim;
  // The last closed-form length worked out for an aim, where the next solve starts.
  struct Solved {
    double c, length, slope;
  };
  std::optional<Solved> _solved;
  // The last direction unitFor() was asked for, by its bits, and its unit vector.
  std::optional<std::pair<std::uint64_t, Point>> _unit;
  // The last travel end roundedEnd() was asked for each way, by its bits, and its rounding.
  mutable std::optional<std::pair<PositionKey, Point>> _roundedEnds[2];
};

}  // namespace quorvane
