#include "quorvane_belt_data/calculation/rejection_counters.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace quorvane {
namespace {

class RejectionCountersTest : public ::testing::Test {
 protected:
  void SetUp() override { resetRejectionCounters(); }
  void TearDown() override { resetRejectionCounters(); }
};

TEST_F(RejectionCountersTest, OutsideARunTheProcessWideCountersGrow) {
  countRejection(otherReasonsCount);
  countRejection(serviceFactorCount);
  countAlso(bothBushingsCount);  // on top of another reason: not in the total
  EXPECT_EQ(otherReasonsCount, 1);
  EXPECT_EQ(serviceFactorCount, 1);
  EXPECT_EQ(bothBushingsCount, 1);
  EXPECT_EQ(totalRejectedCount, 2);
  EXPECT_EQ(countedRejections(), 2);
}

// Each thread's run counts only its own rejections, whatever the other threads count meanwhile,
// and the process-wide counters stay untouched until the sum is published.
TEST_F(RejectionCountersTest, RunsOnSeveralThreadsCountApartAndSumUp) {
  RejectionCounts first;
  RejectionCounts second;
  auto countMany = [](RejectionCounts& counts, int& reason, int times) {
    RejectionCountScope scope(counts);
    for (int i = 0; i < times; ++i) {
      const int before = countedRejections();
      countRejection(reason);
      EXPECT_EQ(countedRejections(), before + 1);
    }
    countAlso(driveNBushingCount);
  };
  std::thread a(countMany, std::ref(first), std::ref(maxBeltSpeedCount), 5000);
  std::thread b(countMany, std::ref(second), std::ref(minCenterDistanceCount), 3000);
  a.join();
  b.join();
  EXPECT_EQ(first.maxBeltSpeed, 5000);
  EXPECT_EQ(first.minCenterDistance, 0);
  EXPECT_EQ(first.driveNBushing, 1);
  EXPECT_EQ(first.totalRejected, 5000);
  EXPECT_EQ(second.minCenterDistance, 3000);
  EXPECT_EQ(second.totalRejected, 3000);
  EXPECT_EQ(totalRejectedCount, 0);
  EXPECT_EQ(maxBeltSpeedCount, 0);

  RejectionCounts sum = first;
  sum += second;
  publishRejectionCounts(sum);
  EXPECT_EQ(maxBeltSpeedCount, 5000);
  EXPECT_EQ(minCenterDistanceCount, 3000);
  EXPECT_EQ(driveNBushingCount, 2);
  EXPECT_EQ(totalRejectedCount, 8000);
}

// Rejections counted together land where as many single counts land, in a run and outside one,
// for every counter (the total named as the reason too).
TEST_F(RejectionCountersTest, CountingTogetherEqualsCountingOneByOne) {
  int* const counters[] = {&maxBeltSpeedCount,      &optimalBeltTypeCount, &otherReasonsCount,
                           &minCenterDistanceCount, &serviceFactorCount,   &driveRBushingCount,
                           &driveNBushingCount,     &bothBushingsCount,    &totalRejectedCount};
  const auto processWide = [] {
    RejectionCounts c;
    c.maxBeltSpeed = maxBeltSpeedCount;
    c.optimalBeltType = optimalBeltTypeCount;
    c.otherReasons = otherReasonsCount;
    c.minCenterDistance = minCenterDistanceCount;
    c.serviceFactor = serviceFactorCount;
    c.driveRBushing = driveRBushingCount;
    c.driveNBushing = driveNBushingCount;
    c.bothBushings = bothBushingsCount;
    c.totalRejected = totalRejectedCount;
    return c;
  };
  for (std::size_t at = 0; at < std::size(counters); ++at) {
    int* const counter = counters[at];
    for (const int count : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(at) + " " + std::to_string(count));
      RejectionCounts single;
      RejectionCounts together;
      {
        RejectionCountScope scope(single);
        for (int i = 0; i < count; ++i) countRejection(*counter);
      }
      {
        RejectionCountScope scope(together);
        countRejections(*counter, count);
      }
      EXPECT_EQ(together, single);
      resetRejectionCounters();
      for (int i = 0; i < count; ++i) countRejection(*counter);
      const RejectionCounts singleOutside = processWide();
      resetRejectionCounters();
      countRejections(*counter, count);
      EXPECT_EQ(processWide(), singleOutside);
      resetRejectionCounters();
    }
  }
}

TEST_F(RejectionCountersTest, ScopesNestAndRestoreTheOuterRun) {
  RejectionCounts outer;
  RejectionCounts inner;
  {
    RejectionCountScope outerScope(outer);
    countRejection(otherReasonsCount);
    {
      RejectionCountScope innerScope(inner);
      countRejection(optimalBeltTypeCount);
      EXPECT_EQ(countedRejections(), 1);
    }
    countRejection(otherReasonsCount);
    EXPECT_EQ(countedRejections(), 2);
  }
  EXPECT_EQ(outer.otherReasons, 2);
  EXPECT_EQ(outer.optimalBeltType, 0);
  EXPECT_EQ(inner.optimalBeltType, 1);
  countRejection(otherReasonsCount);
  EXPECT_EQ(otherReasonsCount, 1);
  EXPECT_EQ(countedRejections(), 1);
}

// An engine called by itself is a run of its own: what it has counted so far is read from its
// own counts (the process-wide ones do not move until it ends), and at its end they are added to
// the process-wide counters. Inside a run it leaves the counting to that run.
TEST_F(RejectionCountersTest, AnEngineCallOutsideARunIsARunOfItsOwn) {
  countRejection(optimalBeltTypeCount);  // counted before the engine call
  {
    const EngineRunScope engine;
    countRejection(serviceFactorCount);
    EXPECT_EQ(countedRejections(), 1);
    EXPECT_EQ(totalRejectedCount, 1);
    EXPECT_EQ(serviceFactorCount, 0);
    countRejection(otherReasonsCount);
    countAlso(bothBushingsCount);
    noteExistingDriveRejection(kStockSizeRejection);
    EXPECT_EQ(existingDriveRejection, nullptr);
  }
  EXPECT_EQ(optimalBeltTypeCount, 1);
  EXPECT_EQ(serviceFactorCount, 1);
  EXPECT_EQ(otherReasonsCount, 1);
  EXPECT_EQ(bothBushingsCount, 1);
  EXPECT_EQ(totalRejectedCount, 3);
  EXPECT_EQ(existingDriveRejection, kStockSizeRejection);

  RejectionCounts run;
  {
    RejectionCountScope scope(run);
    const EngineRunScope engine;
    countRejection(maxBeltSpeedCount);
    EXPECT_EQ(countedRejections(), 1);
  }
  EXPECT_EQ(run.maxBeltSpeed, 1);
  EXPECT_EQ(run.totalRejected, 1);
  EXPECT_EQ(maxBeltSpeedCount, 0);
  EXPECT_EQ(totalRejectedCount, 3);
}

// The first rule noted in a run names it; sums keep the earliest; publishing and resetting
// carry it with the counters.
TEST_F(RejectionCountersTest, TheFirstNotedRejectionOfARunIsKept) {
  RejectionCounts first;
  RejectionCounts second;
  {
    RejectionCountScope scope(second);
    noteExistingDriveRejection(kStockSizeRejection);
    noteExistingDriveRejection(kSlackOffTakeUpRejection);
  }
  EXPECT_EQ(second.existingDriveReason, kStockSizeRejection);
  EXPECT_EQ(existingDriveRejection, nullptr);  // nothing outside the run
  RejectionCounts sum = first;
  sum += second;
  EXPECT_EQ(sum.existingDriveReason, kStockSizeRejection);
  publishRejectionCounts(sum);
  EXPECT_EQ(existingDriveRejection, kStockSizeRejection);
  resetRejectionCounters();
  EXPECT_EQ(existingDriveRejection, nullptr);
}

}  // namespace
}  // namespace quorvane
