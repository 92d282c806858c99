#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "quorvane_belt_data/models/catalogue_index.h"
#include "quorvane_belt_data/models/drive_geometry.h"
#include "quorvane_belt_data/models/point.h"

namespace quorvane {

class BaseBeltData;
class BeltDriveType;
struct BeltDriveXY;

// What validation gives at one position of the adjustable pulley.
struct AdjustableProbe {
  double length = 0;          // the belt length (0 on any collision)
  bool ownCollision = false;  // the adjustable pulley touches the other one
  bool collision = false;     // the belt collides anywhere
  bool apart = false;         // neither pulley touches the other
  bool exact = true;          // length is validation's to the bit, not the closed form's
};

// Fields validation writes into a two-pulley drive whose pulleys stand apart.
struct ValidatedTwoPulleys {
  struct PulleyPart {
    bool isCollision = false;
    bool spanVisible = false, spanCollision = false;
    double spanLength = 0;
    Point spanCurr{}, spanNext{};
    bool arcVisible = false, arcCollision = false;
    double arcLength = 0, arcAngle = 0;
    Point arcPrev{}, arcCurr{};
    double tensionerAngle = 0;
  };
  PulleyPart pulleys[2];
  bool isCollision = false;
  bool isStandardLength = false;
  double length = 0;
  double adjustAngle = 0;
};

// Positions of the adjustable pulley mapped to what was found there: open addressing over the
// coordinates' bits, no allocation once grown, emptied in place when the pair changes. The values
// are kept apart from the slots, in insertion order, so that a table of large values grows and
// empties without touching the values of slots never used.
template <typename Value>
class PositionTable {
 public:
  // The value at `p`, or null.
  Value* find(const Point& p);
  // The value at `p`, made by `make()` when absent. The reference holds until the next insert.
  template <typename Make>
  Value& findOrInsert(const Point& p, Make&& make);
  // The value at `p`, value-initialised in place when absent. The same hold.
  Value& findOrAdd(const Point& p);
  void clear();

 private:
  // The value at `p`, `add()` appending it to _values when absent.
  template <typename Add>
  Value& findOr(const Point& p, Add&& add);
  // A slot is in use when it holds the table's current stamp: emptying the table takes a new
  // stamp instead of a pass over every slot, and slots are wiped only when the stamps run out.
  struct Slot {
    std::uint64_t x = 0, y = 0;
    std::uint32_t value = 0;  // position in _values
    std::uint8_t stamp = 0;
  };
  std::size_t slotOf(std::uint64_t x, std::uint64_t y) const;
  bool used(const Slot& slot) const { return slot.stamp == _stamp; }
  void grow();
  std::vector<Slot> _slots;
  std::vector<Value> _values;
  std::uint8_t _stamp = 1;
  int _shift = 64;  // 64 less log2 of the slot count
};

// The tangent points, spans and arcs validation gives a two-pulley drive whose pulleys stand
// apart.
struct TwoPulleyGeometry {
  struct Part {
    Point spanCurr{}, spanNext{};
    double spanLength = 0;
    Point arcPrev{}, arcCurr{};
    double arcAngle = 0, arcLength = 0;
  };
  Part parts[2];
};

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
  AdjustableSearch(const BeltDriveType& type, const BaseBeltData& data);

  // The memory of positions and the skip of stock lengths are an accelerator: with it off (for
  // every search made afterwards in the process) each search is the plain halving, probe by probe,
  // and no length is skipped. The rows are the same either way; on unless set. It pays: the whole
  // new design over every offered type takes about 7 ms on one thread with it, 100-130 ms without
  // (BM_NewDesignEveryOfferedType). Each shortcut below states what it saves: how much longer that
  // figure takes with it alone turned off.
  static void setAccelerated(bool on);
  static bool accelerated();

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
  // halvingProbe() over the probes of one search towards one target, with what stays the same
  // between them (the fixed pulley, the touching distance, the settling distances) read once.
  class Halving {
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
    Point roundedEnd(const Point& at, bool forward) const {
      return _search->roundedEnd(at, forward);
    }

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
  // failsAtEnds over the lengths of one stock-length loop, which skips the call wherever it
  // says so; skipping saves 21-26 % of the one-thread new design over every offered type
  // (BM_NewDesignEveryOfferedType, against calling at every length). A true answer holds every
  // test of the drive, the start and the resting memory, and nothing may touch them between a
  // skipped length and the next: one object serves one pass of one loop.
  class StockSkip {
   public:
    explicit StockSkip(AdjustableSearch& search) : _search(&search) {}
    // True when the loop may skip this length: the call would fail at the travel ends, changing
    // nothing. Always false with the accelerator off.
    bool skipsLength(const BeltDriveXY& drive, const Point& start, double forwardTravel,
                     double backwardTravel, double target) {
      return _search->failsAtEnds(drive, start, forwardTravel, backwardTravel, target);
    }
    // The tests of the target that are left when a length follows a skipped one with the same
    // travels, bit for bit: the skip read the ends of these travels, which stay as they were.
    class FollowingLengths {
     public:
      // What skipsLength() answers at the next length when its travels are those of the skipped
      // one; false for other travels, which are to be asked in full.
      bool operator()(double forwardTravel, double backwardTravel, double target) const {
        if (keyOf(Point{forwardTravel, backwardTravel}) != _travels) return false;
        if (!std::isfinite(target) || !(std::abs(target - _restLength) >= kLengthTolerance))
          return false;
        if (_byEnds) {
          // failsAtRestingEnds's tests of the remembered ends, which touch no other pulley.
          if ((_highClosed && std::abs(target - _high) < kLengthTolerance + kClosedFormBound) ||
              (_lowClosed && std::abs(target - _low) < kLengthTolerance + kClosedFormBound)) {
            return false;
          }
          return !((target - _high) * (target - _low) < 0);
        }
        // beyondKnownEnds at the ends' distances, which were worked out.
        if (target >= _farLength + kBeyondKnownEnd && _farthest <= _farC2) return true;
        return target <= _nearLength - kBeyondKnownEnd && _nearest >= _nearC2;
      }
      // True when skipsLength() answers true with these travels at every finite target at or above
      // (below) `target`: each difference below moves with the target, its rounding too, and the
      // ends' lengths lie beyond it by more than the closed form's reach.
      bool skipsEveryTargetFrom(double target) const {
        if (!(target - _restLength >= kLengthTolerance)) return false;
        if (_byEnds) {
          return target - _high >= kLengthTolerance + kClosedFormBound &&
                 target - _low >= kLengthTolerance + kClosedFormBound;
        }
        return target >= _farLength + kBeyondKnownEnd && _farthest <= _farC2;
      }
      bool skipsEveryTargetUpTo(double target) const {
        if (!(target - _restLength <= -kLengthTolerance)) return false;
        if (_byEnds) {
          return target - _high <= -(kLengthTolerance + kClosedFormBound) &&
                 target - _low <= -(kLengthTolerance + kClosedFormBound);
        }
        return target <= _nearLength - kBeyondKnownEnd && _nearest >= _nearC2;
      }

     private:
      friend class StockSkip;
      std::pair<std::uint64_t, std::uint64_t> _travels{};  // as PositionKey
      double _restLength = 0;
      bool _byEnds = false;
      double _high = 0, _low = 0;
      bool _highClosed = false, _lowClosed = false;
      double _farthest = 0, _nearest = 0;
      double _farC2 = 0, _farLength = 0, _nearC2 = 0, _nearLength = 0;  // _knownEnds'
    };
    // FollowingLengths for these travels, right after skipsLength() answered true for them.
    FollowingLengths followingLengths(double forwardTravel, double backwardTravel) const {
      const AdjustableSearch& search = *_search;
      FollowingLengths a;
      a._travels = keyOf(Point{forwardTravel, backwardTravel});
      a._restLength = search._rest->length;
      // failsAtRestingEnds kept the summary of the ends it read, or else their distances.
      a._byEnds = search._lastEnds && search._lastEnds->travels == a._travels;
      if (a._byEnds) {
        const EndsSummary& ends = *search._lastEnds;
        a._high = ends.high;
        a._low = ends.low;
        a._highClosed = ends.highClosed;
        a._lowClosed = ends.lowClosed;
      } else {
        a._farthest = search._lastBounded->distances->first;
        a._nearest = search._lastBounded->distances->second;
        a._farC2 = search._knownEnds.farC2;
        a._farLength = search._knownEnds.farLength;
        a._nearC2 = search._knownEnds.nearC2;
        a._nearLength = search._knownEnds.nearLength;
      }
      return a;
    }

    // One stock length of a loop, as lastSkipped() reads it.
    struct Length {
      double forwardTravel = 0;
      double backwardTravel = 0;
      double target = 0;  // 0 ends the lengths that can be judged this way
      // The last index of the run of rising lengths with these travels that starts here (the
      // index itself where the loop keeps no runs).
      std::size_t risingTo = 0;
    };
    // Judging the following lengths so saves 5-10 % of the one-thread new design, and the runs
    // 2-5 % more (BM_NewDesignEveryOfferedType, against asking each length in full).
    // After skipsLength() skipped the length at `skipped` (with these travels), the index of the
    // last length of [skipped, end) skipped with it; the loop goes on after that one. `at(i)` gives
    // length i. Each following length with the same travels is judged by FollowingLengths alone;
    // within a run of rising lengths, the lengths beyond the remembered ends are judged all
    // together (one test for a run instead of one a length).
    template <typename At>
    std::size_t lastSkipped(double forwardTravel, double backwardTravel, std::size_t skipped,
                            std::size_t end, At&& at) const {
      const FollowingLengths following = followingLengths(forwardTravel, backwardTravel);
      std::size_t last = skipped;
      for (std::size_t next = skipped + 1; next < end; ++next) {
        const Length length = at(next);
        if (length.target == 0 ||
            !following(length.forwardTravel, length.backwardTravel, length.target)) {
          break;
        }
        const std::size_t runEnd = length.risingTo + 1;
        if (following.skipsEveryTargetFrom(length.target)) {
          next = runEnd - 1;
        } else if (following.skipsEveryTargetUpTo(length.target)) {
          // The first of the run not skipped this way, by halving: the run's targets rise.
          std::size_t low = next + 1;
          std::size_t high = runEnd;
          while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (following.skipsEveryTargetUpTo(at(middle).target)) {
              low = middle + 1;
            } else {
              high = middle;
            }
          }
          next = low - 1;
        }
        last = next;
      }
      return last;
    }

   private:
    AdjustableSearch* _search;
  };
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

template <typename Value>
std::size_t PositionTable<Value>::slotOf(std::uint64_t x, std::uint64_t y) const {
  // One multiply mixes every bit into the top ones, which pick the slot.
  return static_cast<std::size_t>(((x ^ std::rotl(y, 32)) * 0x9E3779B97F4A7C15ULL) >> _shift);
}

template <typename Value>
Value* PositionTable<Value>::find(const Point& p) {
  if (_slots.empty()) return nullptr;
  const std::uint64_t x = std::bit_cast<std::uint64_t>(p.x);
  const std::uint64_t y = std::bit_cast<std::uint64_t>(p.y);
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t i = slotOf(x, y);; i = (i + 1) & mask) {
    Slot& slot = _slots[i];
    if (!used(slot)) return nullptr;
    if (slot.x == x && slot.y == y) return &_values[slot.value];
  }
}

template <typename Value>
template <typename Make>
Value& PositionTable<Value>::findOrInsert(const Point& p, Make&& make) {
  return findOr(p, [&] { _values.push_back(make()); });
}

template <typename Value>
Value& PositionTable<Value>::findOrAdd(const Point& p) {
  return findOr(p, [&] { _values.emplace_back(); });
}

template <typename Value>
template <typename Add>
Value& PositionTable<Value>::findOr(const Point& p, Add&& add) {
  // One walk finds the value or the free slot it would take, unless the table must grow first.
  const std::uint64_t x = std::bit_cast<std::uint64_t>(p.x);
  const std::uint64_t y = std::bit_cast<std::uint64_t>(p.y);
  std::size_t i = 0;
  if (!_slots.empty()) {
    const std::size_t mask = _slots.size() - 1;
    for (i = slotOf(x, y); used(_slots[i]); i = (i + 1) & mask) {
      const Slot& slot = _slots[i];
      if (slot.x == x && slot.y == y) return _values[slot.value];
    }
  }
  if ((_values.size() + 1) * 2 > _slots.size()) {
    grow();
    const std::size_t mask = _slots.size() - 1;
    for (i = slotOf(x, y); used(_slots[i]);) i = (i + 1) & mask;
  }
  add();
  Slot& slot = _slots[i];
  slot.x = x;
  slot.y = y;
  slot.value = static_cast<std::uint32_t>(_values.size() - 1);
  slot.stamp = _stamp;
  return _values.back();
}

template <typename Value>
void PositionTable<Value>::clear() {
  if (_values.empty()) return;
  _values.clear();
  if (++_stamp != 0) return;
  for (Slot& slot : _slots) slot.stamp = 0;
  _stamp = 1;
}

template <typename Value>
void PositionTable<Value>::grow() {
  // Fresh slots hold stamp 0, which is never current.
  std::vector<Slot> old(_slots.empty() ? 64 : _slots.size() * 2);
  old.swap(_slots);
  _shift = 64 - std::countr_zero(_slots.size());
  const std::size_t mask = _slots.size() - 1;
  for (Slot& slot : old) {
    if (!used(slot)) continue;
    std::size_t i = slotOf(slot.x, slot.y);
    while (used(_slots[i])) i = (i + 1) & mask;
    _slots[i] = slot;
  }
}

}  // namespace quorvane
