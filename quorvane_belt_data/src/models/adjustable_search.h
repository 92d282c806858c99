#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "models/point.h"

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

// What one engine run's stock-length search remembers between calls of Belt::moveAdjustable:
// the belt length and collisions at every position the adjustable pulley was tried at, and the
// drive as validated at the requested position. Neighbouring stock lengths share their travel
// ends and the first halvings between them, and most end where they started, so each position
// is worked out once per pulley pair instead of once per stock length.
//
// Only two-pulley drives whose pulleys stand apart are remembered: there validation depends on
// the positions alone. The memory is keyed by the pair (diameters, the fixed pulley's position,
// which pulley moves) and starts again when that changes; every other drive takes the plain path.
class AdjustableSearch {
 public:
  AdjustableSearch(const BeltDriveType& type, const BaseBeltData& data);

  using Probe = AdjustableProbe;
  using Validated = ValidatedTwoPulleys;

  const BeltDriveType& type() const { return *_type; }
  const BaseBeltData& data() const { return *_data; }

  // True when the drive is one this memory serves; forgets what it knew of another pair.
  bool serves(const BeltDriveXY& drive);
  // The probe at `position` of the adjustable pulley, worked out on first use.
  Probe probe(const BeltDriveXY& drive, const Point& position);
  // The drive as validated at `position` (pulleys apart), when it was recorded before.
  const Validated* validated(const Point& position) const;
  void record(const Point& position, const Validated& state);

  // Travel ends of a search from the resting position: the probes at both ends.
  struct Ends {
    Probe high, low;
  };
  // A failed search left the drive validated at `start` (its adjustable pulley's own point
  // `origin`, held nowhere else): remembered, so that the next search from there can tell from
  // its travel ends alone that it fails too, and then changes nothing.
  void rest(const Point& start, const Point* origin, double length, double adjustAngle);
  void leaveRest() { _rest.reset(); }
  // True when the drive still rests where the last failed search left it.
  bool resting(const BeltDriveXY& drive, const Point& start) const;
  // The travel ends of a search from the resting position with these travels; `ends` works
  // them out on first use.
  template <typename WorkOut>
  const Ends& ends(double forwardTravel, double backwardTravel, WorkOut&& workOut) {
    const PositionKey at = keyOf(Point{forwardTravel, backwardTravel});
    if (const auto found = _ends.find(at); found != _ends.end()) return found->second;
    return _ends.emplace(at, workOut()).first->second;
  }

 private:
  struct Key {
    int adjustable = -1;
    double ownDiameter = 0;
    double otherDiameter = 0;
    Point other{};
  };
  struct PositionHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
      return std::hash<std::uint64_t>{}(p.first * 0x9E3779B97F4A7C15ULL ^ p.second);
    }
  };
  using PositionKey = std::pair<std::uint64_t, std::uint64_t>;
  static PositionKey keyOf(const Point& p);

  const BeltDriveType* _type;
  const BaseBeltData* _data;
  double _differential;
  std::optional<Key> _key;
  std::unordered_map<PositionKey, Probe, PositionHash> _probes;
  std::optional<std::pair<PositionKey, Validated>> _validated;
  struct Rest {
    PositionKey start;
    const Point* origin;
    double length;
    double adjustAngle;
  };
  std::optional<Rest> _rest;
  // Ends of searches from the resting start, by travels; kept while the start stays the same.
  std::optional<PositionKey> _endsStart;
  std::unordered_map<PositionKey, Ends, PositionHash> _ends;
};

}  // namespace quorvane
