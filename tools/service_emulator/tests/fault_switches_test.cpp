// The decisions of the fault switches per service call, without a server: which calls count,
// which answer an error and which are held back.
#include "service_emulator/fault_switches.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using service_emulator::FaultSwitches;

std::vector<std::pair<int, std::int64_t>> decide(FaultSwitches& faults,
                                                 const std::vector<const char*>& paths) {
  std::vector<std::pair<int, std::int64_t>> decisions;
  for (const char* path : paths) {
    const auto d = faults.onServiceCall(path);
    decisions.emplace_back(d.status, d.delayMs);
  }
  return decisions;
}

TEST(FaultSwitchesTest, SlowAnswersHoldOnlyTheCallsTheFilterCounts) {
  FaultSwitches faults;
  faults.update({{"slowMs", 1500}, {"pathContains", "/drive-history"}});
  const std::vector<std::pair<int, std::int64_t>> expected = {{0, 1500}, {0, 0}, {0, 1500}};
  EXPECT_EQ(decide(faults, {"/drive-history/drive-history", "/identity/options",
                            "/drive-history/drive-history/abc"}),
            expected);
  EXPECT_EQ(faults.toJson()["calls"], 2);

  // Merging another switch keeps the delay; clearing drops it.
  faults.update({{"unauthorizedOnCall", 2}});
  const std::vector<std::pair<int, std::int64_t>> merged = {{0, 1500}, {401, 1500}, {0, 1500}};
  EXPECT_EQ(decide(faults, {"/drive-history/a", "/drive-history/b", "/drive-history/c"}), merged);
  faults.clear();
  EXPECT_EQ(decide(faults, {"/drive-history/a"}),
            (std::vector<std::pair<int, std::int64_t>>{{0, 0}}));
}

TEST(FaultSwitchesTest, ServerErrorsAreCountedDownAndDefaultTo500) {
  FaultSwitches faults;
  faults.update({{"serverErrorCount", 2}});
  const std::vector<std::pair<int, std::int64_t>> expected = {{500, 0}, {500, 0}, {0, 0}};
  EXPECT_EQ(decide(faults, {"/a", "/b", "/c"}), expected);
}

}  // namespace
