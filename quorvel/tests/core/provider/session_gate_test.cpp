#include "quorvel/provider/session_gate.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/event_loop_wait.h"

namespace quorvel {
namespace {

class SessionGateTest : public ::testing::Test {
 protected:
  SessionGateTest() {
    gate->setEditDuringCalculation(
        [this](const char* operation) { reported.emplace_back(operation); });
  }
  // A calculation that notes its name and the thread it ran on.
  std::function<std::string()> calculation(const std::string& name) {
    return [this, name] {
      workerThreads.push_back(std::this_thread::get_id());
      return name;
    };
  }
  std::function<void()> edit(const std::string& name) {
    return [this, name] { applied.push_back(name); };
  }

  std::unique_ptr<SessionGate> gate = std::make_unique<SessionGate>();
  std::vector<std::string> reported;
  std::vector<std::string> applied;
  std::vector<std::thread::id> workerThreads;
  std::vector<std::thread::id> landingThreads;
};

// Calculations and edits run in the order they were asked for; each edit that had to wait was
// reported, and runs on the asking thread.
TEST_F(SessionGateTest, StepsRunInTheOrderAskedWithEditsOnTheCallersThread) {
  gate->edit("before", edit("before"));
  EXPECT_FALSE(gate->calculationRunning());
  auto first = gate->calculate(calculation("first"));
  EXPECT_TRUE(gate->calculationRunning());
  gate->edit("between", edit("between"));
  auto second = gate->calculate(calculation("second"));
  gate->edit("after", edit("after"));
  EXPECT_EQ(applied, std::vector<std::string>{"before"});
  EXPECT_EQ(gate->queuedSteps(), 3u);

  EXPECT_EQ(QCoro::waitFor(first), "first");
  EXPECT_EQ(QCoro::waitFor(second), "second");
  EXPECT_EQ(applied, (std::vector<std::string>{"before", "between", "after"}));
  EXPECT_FALSE(gate->calculationRunning());
  EXPECT_EQ(gate->queuedSteps(), 0u);
  EXPECT_EQ(reported, (std::vector<std::string>{"between", "after"}));

  // One serial worker, never the asking thread.
  ASSERT_EQ(workerThreads.size(), 2u);
  EXPECT_EQ(workerThreads[0], workerThreads[1]);
  EXPECT_NE(workerThreads[0], std::this_thread::get_id());
}

// The caller resumes only after the gate has moved on: the edits behind its calculation have
// been applied, and with nothing else asked for, the session is free to edit at once.
TEST_F(SessionGateTest, TheCallerResumesToASessionItMayEdit) {
  auto first = gate->calculate(calculation("first"));
  gate->edit("queued", edit("queued"));
  std::vector<std::string> appliedAtResume;
  bool runningAtResume = true;
  auto resume = [&]() -> QCoro::Task<> {
    co_await first;
    appliedAtResume = applied;
    runningAtResume = gate->calculationRunning();
    gate->edit("at once", edit("at once"));
  };
  auto caller = resume();
  QCoro::waitFor(caller);
  EXPECT_EQ(appliedAtResume, std::vector<std::string>{"queued"});
  EXPECT_FALSE(runningAtResume);
  EXPECT_EQ(applied, (std::vector<std::string>{"queued", "at once"}));
  EXPECT_EQ(reported, std::vector<std::string>{"queued"});
}

// A calculation's exception reaches its caller; a queued edit that throws is dropped with a log
// line, and the steps behind both still run.
TEST_F(SessionGateTest, FailuresReachTheirCallerAndTheQueueGoesOn) {
  std::function<int()> failing = []() -> int { throw std::runtime_error("no selection"); };
  auto first = gate->calculate(std::move(failing));
  gate->edit("throws", [] { throw std::invalid_argument("bad text"); });
  gate->edit("next", edit("next"));
  auto second = gate->calculate(calculation("second"));
  const std::exception_ptr failure = testing::waitForFailure(first);
  EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
  EXPECT_EQ(QCoro::waitFor(second), "second");
  EXPECT_EQ(applied, std::vector<std::string>{"next"});
}

// What a calculation gives back to the session lands on the asking thread before any step asked
// for after it: the edit queued behind it sees what landed. A landing that throws fails its caller
// alone, and the queue goes on.
TEST_F(SessionGateTest, ALandingRunsOnTheCallersThreadBeforeTheStepsBehindIt) {
  using Landing = SessionGate::Landing<std::string>;
  auto landed = [this](const std::string& name, bool throws) {
    std::function<std::function<Landing()>()> prepare = [this, name, throws] {
      return std::function<Landing()>([this, name, throws] {
        workerThreads.push_back(std::this_thread::get_id());
        return Landing([this, name, throws]() -> std::string {
          applied.push_back("landed " + name);
          landingThreads.push_back(std::this_thread::get_id());
          if (throws) throw std::runtime_error("cannot take it");
          return name;
        });
      });
    };
    return gate->calculateThenLand<std::string>(std::move(prepare));
  };
  auto first = landed("first", false);
  gate->edit("between", edit("between"));
  auto second = landed("second", true);
  gate->edit("after", edit("after"));
  EXPECT_EQ(QCoro::waitFor(first), "first");
  const std::exception_ptr failure = testing::waitForFailure(second);
  EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
  EXPECT_EQ(applied,
            (std::vector<std::string>{"landed first", "between", "landed second", "after"}));
  ASSERT_EQ(landingThreads.size(), 2u);
  for (const std::thread::id& thread : landingThreads) {
    EXPECT_EQ(thread, std::this_thread::get_id());
  }
  ASSERT_EQ(workerThreads.size(), 2u);
  EXPECT_NE(workerThreads[0], std::this_thread::get_id());
  EXPECT_FALSE(gate->calculationRunning());
}

// A gate that goes while calculations wait ends each of them with ContextDestroyed and drops
// the edits behind them.
TEST_F(SessionGateTest, CallersOfAGateThatWentAreUnwound) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::function<int()> blocked = [released] {
    released.wait();
    return 1;
  };
  auto first = gate->calculate(std::move(blocked));
  gate->edit("dropped", edit("dropped"));
  auto second = gate->calculate(calculation("second"));
  release.set_value();
  gate.reset();
  const std::exception_ptr failures[] = {testing::waitForFailure(first),
                                         testing::waitForFailure(second)};
  for (const std::exception_ptr& failure : failures) {
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), ContextDestroyed);
  }
  EXPECT_TRUE(applied.empty());
}

}  // namespace
}  // namespace quorvel
