#pragma once

// Rejection counters of one calculation run. The documented process-wide counters below are what
// the results screen explains an empty result from: the session zeroes them before the first
// engine call and fills them from the run's counts at the end. While a run collects its counts
// on a thread (RejectionCountScope), the engines' additions on that thread go to the run's own
// counts, so product lines can run side by side and be summed. Nothing inside a run reads the
// process-wide counters (they stand still until the run ends): what a run has counted so far is
// `countedRejections()`.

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

// Why an existing drive gave no row, in words, where a rule of the line rejects the drive's one
// candidate and the counters alone name no single cause; null when none was noted. Set to null
// and filled with the counters.
inline const char* existingDriveRejection = nullptr;

// The texts the engines note.
inline constexpr const char* kSlackOffTakeUpRejection =
    "Center distance too short to enable slack off and take up: the pulleys would come closer "
    "than 0.55 times the sum of their outside diameters.";
inline constexpr const char* kEnteredCentreRejection =
    "Center distance too short: at the entered center distance the pulleys are closer than 0.55 "
    "times the sum of their outside diameters.";
inline constexpr const char* kOverlapRejection =
    "The pulleys overlap at the entered center distance.";
inline constexpr const char* kOverallSpeedRejection =
    "Belt speed exceeds the overall limit of this belt section.";
inline constexpr const char* kStockSizeRejection =
    "The belt of this drive is not a stock size: this belt line is offered in its stock lengths "
    "and widths only.";

// The nine counts of one run (or of part of one), as one value.
struct RejectionCounts {
  int maxBeltSpeed = 0;
  int optimalBeltType = 0;
  int otherReasons = 0;
  int minCenterDistance = 0;
  int serviceFactor = 0;
  int driveRBushing = 0;
  int driveNBushing = 0;
  int bothBushings = 0;
  int totalRejected = 0;
  const char* existingDriveReason = nullptr;  // the first noted in the run

  RejectionCounts& operator+=(const RejectionCounts& other) {
    if (!existingDriveReason) existingDriveReason = other.existingDriveReason;
    maxBeltSpeed += other.maxBeltSpeed;
    optimalBeltType += other.optimalBeltType;
    otherReasons += other.otherReasons;
    minCenterDistance += other.minCenterDistance;
    serviceFactor += other.serviceFactor;
    driveRBushing += other.driveRBushing;
    driveNBushing += other.driveNBushing;
    bothBushings += other.bothBushings;
    totalRejected += other.totalRejected;
    return *this;
  }

  bool operator==(const RejectionCounts&) const = default;

  // The counter of this value that stands for the process-wide `counter`; null for any other.
  int* matching(const int& counter) {
    if (&counter == &maxBeltSpeedCount) return &maxBeltSpeed;
    if (&counter == &optimalBeltTypeCount) return &optimalBeltType;
    if (&counter == &otherReasonsCount) return &otherReasons;
    if (&counter == &minCenterDistanceCount) return &minCenterDistance;
    if (&counter == &serviceFactorCount) return &serviceFactor;
    if (&counter == &driveRBushingCount) return &driveRBushing;
    if (&counter == &driveNBushingCount) return &driveNBushing;
    if (&counter == &bothBushingsCount) return &bothBushings;
    if (&counter == &totalRejectedCount) return &totalRejected;
    return nullptr;
  }
};

namespace rejection_detail {
// The counts that this thread's engine calls add to; none outside a run.
inline thread_local RejectionCounts* runCounts = nullptr;
}  // namespace rejection_detail

// Collects this thread's rejections into `counts` for its lifetime (scopes nest).
class RejectionCountScope {
 public:
  explicit RejectionCountScope(RejectionCounts& counts) : previous_(rejection_detail::runCounts) {
    rejection_detail::runCounts = &counts;
  }
  ~RejectionCountScope() { rejection_detail::runCounts = previous_; }
  RejectionCountScope(const RejectionCountScope&) = delete;
  RejectionCountScope& operator=(const RejectionCountScope&) = delete;

 private:
  RejectionCounts* previous_;
};

// Makes an engine call a run of its own where no run collects on this thread (an engine called
// by itself, as tests and benchmarks call it): its counts are added to the process-wide
// counters once, at its end. Inside a run it changes nothing.
class EngineRunScope {
 public:
  EngineRunScope() : own_(rejection_detail::runCounts == nullptr) {
    if (own_) rejection_detail::runCounts = &counts_;
  }
  ~EngineRunScope();
  EngineRunScope(const EngineRunScope&) = delete;
  EngineRunScope& operator=(const EngineRunScope&) = delete;

 private:
  bool own_;
  RejectionCounts counts_;
};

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
  existingDriveRejection = nullptr;
}

// Fills the nine process-wide counters from a run's counts.
inline void publishRejectionCounts(const RejectionCounts& counts) {
  maxBeltSpeedCount = counts.maxBeltSpeed;
  optimalBeltTypeCount = counts.optimalBeltType;
  otherReasonsCount = counts.otherReasons;
  minCenterDistanceCount = counts.minCenterDistance;
  serviceFactorCount = counts.serviceFactor;
  driveRBushingCount = counts.driveRBushing;
  driveNBushingCount = counts.driveNBushing;
  bothBushingsCount = counts.bothBushings;
  totalRejectedCount = counts.totalRejected;
  existingDriveRejection = counts.existingDriveReason;
}

inline EngineRunScope::~EngineRunScope() {
  if (!own_) return;
  rejection_detail::runCounts = nullptr;
  RejectionCounts sum = counts_;
  sum.maxBeltSpeed += maxBeltSpeedCount;
  sum.optimalBeltType += optimalBeltTypeCount;
  sum.otherReasons += otherReasonsCount;
  sum.minCenterDistance += minCenterDistanceCount;
  sum.serviceFactor += serviceFactorCount;
  sum.driveRBushing += driveRBushingCount;
  sum.driveNBushing += driveNBushingCount;
  sum.bothBushings += bothBushingsCount;
  sum.totalRejected += totalRejectedCount;
  if (existingDriveRejection) sum.existingDriveReason = existingDriveRejection;
  publishRejectionCounts(sum);
}

// Notes why an existing drive's candidate was rejected; the first note of a run is kept.
inline void noteExistingDriveRejection(const char* reason) {
  RejectionCounts* run = rejection_detail::runCounts;
  const char*& target = run ? run->existingDriveReason : existingDriveRejection;
  if (!target) target = reason;
}

// Adds one to `counter` (one of the nine above), or to the run's matching count inside a run.
inline void countAlso(int& counter) {
  RejectionCounts* run = rejection_detail::runCounts;
  int* target = run ? run->matching(counter) : nullptr;
  ++(target ? *target : counter);
}

// The rejections counted so far: the run's total inside a run, else the process-wide total.
inline int countedRejections() {
  const RejectionCounts* run = rejection_detail::runCounts;
  return run ? run->totalRejected : totalRejectedCount;
}

// One rejection: its reason counter and the total grow together.
// Inlined so that the counter, named at every call, settles the look-up when compiled.
[[gnu::always_inline]] inline void countRejection(int& reasonCounter) {
  if (RejectionCounts* run = rejection_detail::runCounts) {
    // The total is known without looking it up (it is the last the look-up would try).
    if (int* reason = run->matching(reasonCounter)) {
      ++*reason;
    } else {
      ++reasonCounter;
    }
    ++run->totalRejected;
    return;
  }
  ++reasonCounter;
  ++totalRejectedCount;
}

// `count` rejections of one reason at once, as that many countRejection calls count them.
inline void countRejections(int& reasonCounter, int count) {
  if (RejectionCounts* run = rejection_detail::runCounts) {
    int* reason = run->matching(reasonCounter);
    (reason ? *reason : reasonCounter) += count;
    run->totalRejected += count;
    return;
  }
  reasonCounter += count;
  totalRejectedCount += count;
}

}  // namespace quorvane
