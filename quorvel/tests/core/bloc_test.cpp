#include "quorvel/shared/state/bloc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "event_loop_wait.h"
#include "fake_platform_channels.h"
#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/secure_storage/secure_storage_provider.h"

namespace quorvel {
namespace {

// Work on the pool that waits until the test opens its gate.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
};

struct Slow {
  std::string name;
  std::shared_ptr<Gate> gate;
};
struct Quick {
  std::string name;
};
struct Broken {};
struct Unhandled {};
using Event = std::variant<Slow, Quick, Broken, Unhandled>;

struct Shared {
  std::vector<std::string> log;
  int framesAlive = 0;
};

// Counts the handler frames alive, so a test can wait for one to be gone.
struct FrameProbe {
  explicit FrameProbe(std::shared_ptr<Shared> s) : shared(std::move(s)) { ++shared->framesAlive; }
  ~FrameProbe() { --shared->framesAlive; }
  std::shared_ptr<Shared> shared;
};

class TestBloc : public Bloc<Event, int> {
 public:
  explicit TestBloc(std::shared_ptr<Shared> shared) : Bloc(0), _shared(std::move(shared)) {
    on<Slow>([this](const Slow& e) { return onSlow(e); });
    on<Quick>([this](const Quick& e) {
      _shared->log.push_back(e.name);
      emitState(state() + 1);
    });
    on<Broken>([](const Broken&) { throw std::runtime_error("handler failed"); });
  }

 private:
  QCoro::Task<> onSlow(Slow e) {
    FrameProbe probe(_shared);
    _shared->log.push_back(e.name + " start");
    auto wait = [gate = e.gate] {
      gate->opened.wait();
      return 10;
    };
    const int answer = co_await offThread(this, wait);
    // Past the await only while the holder lives.
    _shared->log.push_back(e.name + " end");
    emitState(state() + answer);
  }

  std::shared_ptr<Shared> _shared;
};

TEST(Bloc, HandlesQueuedEventsOneAfterAnotherInOrder) {
  auto shared = std::make_shared<Shared>();
  TestBloc bloc(shared);
  std::vector<int> states;
  bloc.listen(nullptr, [&](const int& s) { states.push_back(s); });

  auto first = std::make_shared<Gate>();
  auto second = std::make_shared<Gate>();
  bloc.add(Slow{"A", first});
  bloc.add(Quick{"B"});
  bloc.add(Slow{"C", second});
  bloc.add(Quick{"D"});
  // A awaits its work: B must wait for it.
  EXPECT_EQ(shared->log, (std::vector<std::string>{"A start"}));
  EXPECT_TRUE(bloc.isBusy());

  first->open.set_value();
  ASSERT_TRUE(testing::waitUntil([&] { return shared->log.size() == 4; }));
  EXPECT_EQ(shared->log, (std::vector<std::string>{"A start", "A end", "B", "C start"}));

  second->open.set_value();
  ASSERT_TRUE(testing::waitUntil([&] { return !bloc.isBusy(); }));
  EXPECT_EQ(shared->log,
            (std::vector<std::string>{"A start", "A end", "B", "C start", "C end", "D"}));
  EXPECT_EQ(states, (std::vector<int>{10, 11, 21, 22}));
}

TEST(Bloc, AFailingOrUnhandledEventDoesNotStopTheQueue) {
  auto shared = std::make_shared<Shared>();
  TestBloc bloc(shared);
  bloc.add(Broken{});
  bloc.add(Unhandled{});
  bloc.add(Quick{"after"});
  EXPECT_EQ(shared->log, (std::vector<std::string>{"after"}));
  EXPECT_EQ(bloc.state(), 1);
  EXPECT_FALSE(bloc.isBusy());
}

TEST(Bloc, HolderDestroyedDuringAnAwaitIsNeverTouchedAgain) {
  auto shared = std::make_shared<Shared>();
  auto* bloc = new TestBloc(shared);
  int published = 0;
  bloc->listen(nullptr, [&](const int&) { ++published; });
  auto gate = std::make_shared<Gate>();
  bloc->add(Slow{"A", gate});
  bloc->add(Quick{"queued"});
  ASSERT_EQ(shared->framesAlive, 1);

  delete bloc;
  gate->open.set_value();
  // The handler resumes once its work is done and unwinds without touching the holder
  // (under the address sanitizer any access would fail the run).
  ASSERT_TRUE(testing::waitUntil([&] { return shared->framesAlive == 0; }));
  EXPECT_EQ(shared->log, (std::vector<std::string>{"A start"}));
  EXPECT_EQ(published, 0);
}

TEST(Bloc, EventAddedOnAWorkerThreadIsHandledOnTheHoldersThread) {
  auto shared = std::make_shared<Shared>();
  TestBloc bloc(shared);
  QThread* handledOn = nullptr;
  bloc.listen(nullptr, [&](const int&) { handledOn = QThread::currentThread(); });
  std::thread worker([&] { bloc.add(Quick{"from worker"}); });
  worker.join();
  ASSERT_TRUE(testing::waitUntil([&] { return handledOn != nullptr; }));
  EXPECT_EQ(handledOn, QCoreApplication::instance()->thread());
  EXPECT_EQ(shared->log, (std::vector<std::string>{"from worker"}));
}

// A method-driven holder awaiting work behaves the same when it dies meanwhile.
class LoadingCubit : public Cubit<std::string> {
 public:
  explicit LoadingCubit(std::shared_ptr<Shared> shared)
      : Cubit(std::string()), _shared(std::move(shared)) {}

  QCoro::Task<> load(std::shared_ptr<Gate> gate) {
    FrameProbe probe(_shared);
    auto wait = [gate] {
      gate->opened.wait();
      return std::string("loaded");
    };
    const std::string text = co_await offThread(this, wait);
    _shared->log.push_back("resumed");
    emitState(text);
  }

 private:
  std::shared_ptr<Shared> _shared;
};

TEST(Cubit, MethodAwaitingWorkPublishesItsResultOrStopsWhenTheHolderDied) {
  auto shared = std::make_shared<Shared>();
  {
    LoadingCubit cubit(shared);
    auto gate = std::make_shared<Gate>();
    cubit.load(gate);
    gate->open.set_value();
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.state() == "loaded"; }));
  }
  auto* cubit = new LoadingCubit(shared);
  auto gate = std::make_shared<Gate>();
  cubit->load(gate);
  delete cubit;
  gate->open.set_value();
  ASSERT_TRUE(testing::waitUntil([&] { return shared->framesAlive == 0; }));
  EXPECT_EQ(shared->log, (std::vector<std::string>{"resumed"}));
}

// Awaiting a channel reply through guarded(): the same guarantee without the thread pool.
class StoreCubit : public Cubit<std::string> {
 public:
  explicit StoreCubit(std::shared_ptr<Shared> shared)
      : Cubit(std::string()), _shared(std::move(shared)) {}

  QCoro::Task<> read(SecureStorageProvider& store) {
    FrameProbe probe(_shared);
    const Result<std::optional<std::string>> value = co_await guarded(this, store.getAsync("ec"));
    _shared->log.push_back("resumed");
    emitState(value.value().value_or("absent"));
  }

 private:
  std::shared_ptr<Shared> _shared;
};

TEST(Cubit, GuardedAwaitOfAChannelReplyStopsWhenTheHolderDied) {
  testing::FakePlatformChannels channels;
  testing::FakeSecureStorage platform(channels);
  platform.entries["qvel_collection:ec"] = "stored";
  SecureStorageProvider store(channels);
  auto shared = std::make_shared<Shared>();
  {
    StoreCubit cubit(shared);
    cubit.read(store);
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.state() == "stored"; }));
  }
  auto* cubit = new StoreCubit(shared);
  cubit->read(store);
  delete cubit;
  ASSERT_TRUE(testing::waitUntil([&] { return shared->framesAlive == 0; }));
  EXPECT_EQ(shared->log, (std::vector<std::string>{"resumed"}));
}

}  // namespace
}  // namespace quorvel
