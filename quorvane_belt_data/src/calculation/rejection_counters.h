#pragma once

// Process-wide rejection counters of one calculation run. The session zeroes them before the
// first engine call; the engines only add to them; the results screen explains an empty result
// from them. One calculation runs at a time, so they need no guard.

namespace quorvane {

inline int maxBeltSpeedCount = 0;
inline int optimalBeltTypeCount = 0;
inline int otherReasonsCount = 0;
inline int minCenterDistanceCount = 0;
inline int serviceFactorCount = 0;
inline int driveRBushingCount = 0;
inline int driveNBushingCount = 0;
inline int bothBushingsCount = 0;
inline int totalRejectedCount = 0;

// Sets all nine counters to 0.
inline void resetRejectionCounters() {
  maxBeltSpeedCount = 0;
  optimalBeltTypeCount = 0;
  otherReasonsCount = 0;
  minCenterDistanceCount = 0;
  serviceFactorCount = 0;
  driveRBushingCount = 0;
  driveNBushingCount = 0;
  bothBushingsCount = 0;
  totalRejectedCount = 0;
}

// One rejection: its reason counter and the total grow together.
inline void countRejection(int& reasonCounter) {
  ++reasonCounter;
  ++totalRejectedCount;
}

}  // namespace quorvane
