#include "quorvel/shared/async/serial_worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace quorvel {
namespace {

// Jobs handed over from several threads at once keep each poster's order, never overlap, never
// run on a poster's thread, and all run before the worker is gone.
TEST(SerialWorker, RunsEveryJobOneAtATimeInTheOrderHandedOver) {
  constexpr int kPosters = 4;
  constexpr int kJobs = 200;
  std::vector<std::pair<int, int>> ran;  // touched by the worker's jobs only
  std::set<QThread*> threads;
  int running = 0;
  int overlaps = 0;
  {
    SerialWorker worker(QStringLiteral("test_worker"));
    std::vector<std::future<void>> posters;
    for (int p = 0; p < kPosters; ++p) {
      posters.push_back(std::async(std::launch::async, [&, p] {
        for (int i = 0; i < kJobs; ++i) {
          worker.post([&, p, i] {
            if (++running != 1) ++overlaps;
            ran.emplace_back(p, i);
            threads.insert(QThread::currentThread());
            --running;
          });
        }
      }));
    }
    for (auto& poster : posters) poster.get();
  }
  ASSERT_EQ(ran.size(), std::size_t{kPosters * kJobs});
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(threads.count(QCoreApplication::instance()->thread()), 0u);
  std::vector<int> next(kPosters, 0);
  for (const auto& [p, i] : ran) EXPECT_EQ(i, next[p]++) << "poster " << p;
}

TEST(SerialWorker, AJobThatThrowsDoesNotStopTheJobsBehindIt) {
  std::vector<int> ran;
  SerialWorker worker(QStringLiteral("test_worker"));
  worker.post([&] { ran.push_back(1); });
  worker.post([] { throw std::runtime_error("disk full"); });
  worker.post([] { throw 42; });
  worker.post([&] { ran.push_back(2); });
  worker.waitForDone();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// Waiting for a job's future must not run that job early on the waiting thread, ahead of the
// job that blocks the worker.
TEST(SerialWorker, WaitingForALaterJobNeverLetsItOvertake) {
  SerialWorker worker(QStringLiteral("test_worker"));
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<int> ran;
  worker.post([&, released] {
    released.wait();
    ran.push_back(1);
  });
  auto second = std::make_shared<std::promise<void>>();
  std::future<void> secondDone = second->get_future();
  worker.post([&, second] {
    ran.push_back(2);
    second->set_value();
  });
  EXPECT_EQ(secondDone.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  release.set_value();
  secondDone.wait();
  worker.waitForDone();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace quorvel
