/*
 * Checks where a diagnostics line ends up: on stderr with a newline by default, in a callback once
 * setSink has installed one, and on stderr again after an empty sink is set. CollectedLines
 * installs such a callback for its own lifetime and gathers the lines under a mutex. Two of the
 * tests capture stderr alongside it, so a line that went to both places would fail them.
 */
#include "quorvane_belt_data/util/diagnostics.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "quorvane_belt_data/belt_data_manager.h"
#include "quorvane_belt_data/provider/asset_reader.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace quorvane {
namespace {

// Collects lines and restores the default sink when the test ends, pass or fail.
class CollectedLines {
 public:
  CollectedLines() {
    diagnostics::setSink([this](std::string_view line) {
      const std::lock_guard lock(mutex_);
      // The text is copied because print is also given temporary strings, which are gone once the
      // call ends.
      lines_.emplace_back(line);
    });
  }
  ~CollectedLines() { diagnostics::setSink({}); }
  // The sink holds this object's address, and destroying a copy would reset the sink while the
  // first object still collects.
  CollectedLines(const CollectedLines&) = delete;
  CollectedLines& operator=(const CollectedLines&) = delete;

  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST(DiagnosticsTest, DefaultWritesTheLineAndANewlineToStderr) {
  ::testing::internal::CaptureStderr();
  diagnostics::print("\nTotal Rows: 3");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\nTotal Rows: 3\n");
}

TEST(DiagnosticsTest, SetSinkTakesOverUntilReset) {
  {
    CollectedLines collected;
    ::testing::internal::CaptureStderr();
    diagnostics::print("Error one");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(collected.lines(), std::vector<std::string>{"Error one"});
  }
  ::testing::internal::CaptureStderr();
  diagnostics::print("back on stderr");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "back on stderr\n");
}

TEST(DiagnosticsTest, LinesFromManyThreadsArriveWhole) {
  CollectedLines collected;
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        diagnostics::print("thread " + std::to_string(t) + " line " + std::to_string(i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> lines = collected.lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  const std::set<std::string> distinct(lines.begin(), lines.end());
  EXPECT_EQ(distinct.size(), lines.size());
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(distinct.count("thread " + std::to_string(t) + " line " + std::to_string(kLines - 1)),
              1u);
  }
}

TEST(DiagnosticsTest, LibraryFailuresGoThroughTheSink) {
  test_support::TempDir empty;
  // The asset root is set through a static call, not on the manager, so it is put back at the end
  // for the tests that follow.
  AssetReader::setAssetRoot(empty.path());
  BeltDataManager manager(BeltDriveXY{}, InputConfig{});
  {
    CollectedLines collected;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.loadBeltData("wrong-key"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const std::vector<std::string> lines = collected.lines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with start position 0 can match only at the front, so this tests the prefix and leaves
    // the reason after it open.
    EXPECT_EQ(lines[0].rfind("Loading Belt Failed: ", 0), 0u) << lines[0];
  }
  AssetReader::setAssetRoot(test_support::sampleAssetDir());
}

}  // namespace
}  // namespace quorvane
