#include "quorvel/shared/state/state_holder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "event_loop_wait.h"

namespace quorvel {
namespace {

struct Counter {
  int value = 0;
  std::string note;
  bool operator==(const Counter&) const = default;
};

template <typename Policy>
class TestHolder : public Cubit<Counter, Policy> {
 public:
  TestHolder() : Cubit<Counter, Policy>(Counter{}) {}
  using Cubit<Counter, Policy>::emitState;
  using Cubit<Counter, Policy>::mutableState;
};

using ValueHolder = TestHolder<ValueEquality>;
using IdentityHolder = TestHolder<Identity>;

std::vector<int> values(const std::vector<Counter>& states) {
  std::vector<int> out;
  for (const auto& s : states) out.push_back(s.value);
  return out;
}

TEST(StateHolder, ValuePolicyPublishesOnlyStatesThatDifferFromTheCurrentOne) {
  ValueHolder holder;
  std::vector<Counter> seen;
  holder.listen(nullptr, [&](const Counter& s) { seen.push_back(s); });

  for (int v : {0, 1, 1, 2, 2, 1, 0}) holder.emitState(Counter{v, ""});
  EXPECT_EQ(values(seen), (std::vector<int>{1, 2, 1, 0}));

  // Any field counts, and changing the held state in place then publishing it is no change.
  holder.emitState(Counter{0, "note"});
  holder.mutableState().value = 5;
  holder.emitState(holder.state());
  EXPECT_EQ(values(seen), (std::vector<int>{1, 2, 1, 0, 0}));
  EXPECT_EQ(holder.state().value, 5);
}

TEST(StateHolder, IdentityPolicyPublishesEveryNewObjectButNotTheHeldOneAgain) {
  IdentityHolder holder;
  std::vector<Counter> seen;
  holder.listen(nullptr, [&](const Counter& s) { seen.push_back(s); });

  holder.emitState(Counter{});  // equal to the current state, but a new object
  holder.emitState(Counter{});
  Counter copy = holder.state();
  holder.emitState(copy);
  EXPECT_EQ(seen.size(), 3u);

  // Changed in place, then the held object itself published again: ignored.
  holder.mutableState().value = 7;
  holder.emitState(holder.state());
  EXPECT_EQ(seen.size(), 3u);
  // A copy of it reaches the listeners.
  holder.emitState(Counter(holder.state()));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen.back().value, 7);
}

TEST(StateHolder, ListenersHearEveryStateInEmissionOrderWhenOneEmitsAgain) {
  ValueHolder holder;
  std::vector<std::string> log;
  holder.listen(nullptr, [&](const Counter& s) {
    log.push_back("a" + std::to_string(s.value));
    if (s.value == 1) holder.emitState(Counter{2, ""});
  });
  holder.listen(nullptr, [&](const Counter& s) { log.push_back("b" + std::to_string(s.value)); });

  holder.emitState(Counter{1, ""});
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(StateHolder, ListenerEndsWithItsContextOrWhenCancelled) {
  ValueHolder holder;
  int bound = 0;
  int cancelled = 0;
  int free = 0;
  auto context = std::make_unique<QObject>();
  holder.listen(context.get(), [&](const Counter&) { ++bound; });
  Subscription subscription = holder.listen(nullptr, [&](const Counter&) { ++cancelled; });
  holder.listen(nullptr, [&](const Counter&) { ++free; });

  holder.emitState(Counter{1, ""});
  context.reset();
  subscription.cancel();
  EXPECT_FALSE(subscription.isActive());
  holder.emitState(Counter{2, ""});

  EXPECT_EQ(bound, 1);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(free, 2);
}

TEST(StateHolder, ListenerMayDestroyTheHolder) {
  auto* holder = new ValueHolder;
  int later = 0;
  holder->listen(nullptr, [&](const Counter&) { delete holder; });
  holder->listen(nullptr, [&](const Counter&) { ++later; });
  holder->emitState(Counter{1, ""});
  EXPECT_EQ(later, 0);
}

TEST(StateHolder, StateEmittedOnAWorkerThreadReachesListenersOnTheHoldersThread) {
  ValueHolder holder;
  std::vector<QThread*> threads;
  std::vector<int> seen;
  holder.listen(nullptr, [&](const Counter& s) {
    threads.push_back(QThread::currentThread());
    seen.push_back(s.value);
  });

  std::thread worker([&] {
    for (int v = 1; v <= 3; ++v) holder.emitState(Counter{v, ""});
  });
  worker.join();
  EXPECT_TRUE(seen.empty());  // nothing runs on the worker

  ASSERT_TRUE(testing::waitUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  for (QThread* t : threads) EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

}  // namespace
}  // namespace quorvel
