#pragma once

// The skip of a stock-length loop over AdjustableSearch's memory, defined apart from the search:
// only the loops include it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "quorvane_belt_data/models/adjustable_search.h"
#include "quorvane_belt_data/models/point.h"

namespace quorvane {

// failsAtEnds over the lengths of one stock-length loop, which skips the call wherever it
// says so; skipping saves 21-26 % of the one-thread new design over every offered type
// (BM_NewDesignEveryOfferedType, against calling at every length). A true answer holds every
// test of the drive, the start and the resting memory, and nothing may touch them between a
// skipped length and the next: one object serves one pass of one loop.
class AdjustableSearch::StockSkip {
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

}  // namespace quorvane
