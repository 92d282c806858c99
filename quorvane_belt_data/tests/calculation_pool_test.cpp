#include "quorvane_belt_data/calculation/calculation_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

// Work shared out item by item, as a calculation shares out its type runs: each copy takes the
// next item until none is left.
struct WorkItems {
  explicit WorkItems(std::size_t count) : done(count) {}
  std::vector<std::atomic<int>> done;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;

  std::function<void()> work() {
    return [this] {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      for (std::size_t i = next++; i < done.size(); i = next++) ++done[i];
    };
  }
  bool everyItemOnce() const {
    for (const auto& d : done) {
      if (d.load() != 1) return false;
    }
    return true;
  }
};

TEST(CalculationPool, EveryItemRunsOnceOnTheCallerAndAtMostTheHelpersAsked) {
  CalculationPool pool;
  for (unsigned helpers : {0u, 1u, 3u, 3u, 2u}) {
    WorkItems items(500);
    pool.run(helpers, items.work());
    EXPECT_TRUE(items.everyItemOnce()) << helpers << " helpers";
    EXPECT_LE(items.threads.size(), helpers + 1);
    if (helpers == 0) {
      EXPECT_EQ(items.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
  }
  // Helpers are kept from one run to the next, never more than the most asked for.
  EXPECT_EQ(pool.threadCount(), 3u);
}

TEST(CalculationPool, SeveralCallersAtOnceEachGetTheirWorkDone) {
  CalculationPool pool;
  std::atomic<int> failures{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&] {
      for (int round = 0; round < 100; ++round) {
        WorkItems items(64);
        pool.run(3, items.work());
        if (!items.everyItemOnce()) ++failures;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(pool.threadCount(), 3u);
}

// A caller whose helpers are all busy elsewhere does its work alone and returns: its copies that
// no helper took are withdrawn, not waited for.
TEST(CalculationPool, ACopyNoHelperTookIsWithdrawnNotAwaited) {
  CalculationPool pool;
  std::mutex mutex;
  std::condition_variable changed;
  bool helperBusy = false;
  bool release = false;
  std::thread first([&] {
    const std::thread::id caller = std::this_thread::get_id();
    const std::function<void()> blocking = [&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (std::this_thread::get_id() == caller) {
        // The caller's own copy waits until the helper holds its copy.
        changed.wait(lock, [&] { return helperBusy; });
        return;
      }
      helperBusy = true;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    };
    pool.run(1, blocking);
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return helperBusy; });
  }
  WorkItems items(10);
  pool.run(1, items.work());  // the one helper is held by the first caller
  EXPECT_TRUE(items.everyItemOnce());
  EXPECT_EQ(items.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  {
    const std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  changed.notify_all();
  first.join();
  EXPECT_EQ(pool.threadCount(), 1u);
}

}  // namespace
}  // namespace quorvane
