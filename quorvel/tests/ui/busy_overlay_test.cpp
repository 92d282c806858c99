#include <gtest/gtest.h>

#include <stdexcept>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <coroutine>

#include <qcoro/qcorotask.h>

#include "quorvel/shared/state/loader_manager.h"
#include "quorvel/shared/widgets/busy_overlay.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

using testing::click;
using testing::waitUntil;

// A window with a button under the busy overlay, attached to its own manager.
struct OverlayFixture : ::testing::Test {
  QPushButton* button = new QPushButton("press");
  BusyOverlayHost host{button};
  LoaderManager manager;
  int presses = 0;

  void SetUp() override {
    QObject::connect(button, &QPushButton::clicked, [this] { ++presses; });
    host.resize(400, 300);
    testing::showAndSettle(&host);
  }
};

TEST_F(OverlayFixture, CountsNestedRequestsAndNeverGoesBelowZero) {
  host.attachTo(manager);
  struct Step {
    void (LoaderManager::*call)();
    qint64 count;
    bool shown;
  };
  const Step steps[] = {
      {&LoaderManager::show, 1, true},  {&LoaderManager::show, 2, true},
      {&LoaderManager::hide, 1, true},  {&LoaderManager::hide, 0, false},
      {&LoaderManager::hide, 0, false}, {&LoaderManager::show, 1, true},
  };
  int i = 0;
  for (const auto& step : steps) {
    (manager.*(step.call))();
    EXPECT_EQ(manager.activeCount(), step.count) << "step " << i;
    EXPECT_EQ(host.isOverlayShown(), step.shown) << "step " << i;
    ++i;
  }
}

TEST_F(OverlayFixture, BlocksInputWhileShown) {
  host.attachTo(manager);
  click(button);
  EXPECT_EQ(presses, 1);
  button->setFocus();
  manager.show();
  // The overlay lies over the button and takes the keyboard.
  EXPECT_EQ(host.childAt(button->geometry().center()), host.overlay());
  click(host.overlay(), button->geometry().center());
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), host.overlay());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), host.overlay());
  EXPECT_EQ(presses, 1);
  manager.hide();
  click(button);
  EXPECT_EQ(presses, 2);
}

TEST_F(OverlayFixture, RequestsBeforeAHostOnlyCountUntilTheNextStepFromZero) {
  manager.show();
  EXPECT_EQ(manager.activeCount(), 1);
  host.attachTo(manager);
  EXPECT_FALSE(host.isOverlayShown());  // no step from 0 to 1 yet
  manager.show();
  EXPECT_FALSE(host.isOverlayShown());
  manager.hide();
  manager.hide();
  EXPECT_FALSE(host.isOverlayShown());
  manager.show();
  EXPECT_TRUE(host.isOverlayShown());
}

TEST_F(OverlayFixture, ADestroyedHostIsForgotten) {
  auto* other = new BusyOverlayHost(new QLabel("x"));
  other->attachTo(manager);
  delete other;
  manager.show();  // must not touch the deleted host
  EXPECT_FALSE(manager.hasContext());
  EXPECT_EQ(manager.activeCount(), 1);
}

// Holds an awaiting operation until the test opens it.
struct Gate {
  std::coroutine_handle<> waiting;
  bool opened = false;

  void open() {
    opened = true;
    if (waiting) std::exchange(waiting, {}).resume();
  }
};

struct GateAwaiter {
  Gate& gate;
  bool await_ready() const noexcept { return gate.opened; }
  void await_suspend(std::coroutine_handle<> handle) { gate.waiting = handle; }
  void await_resume() const noexcept {}
};

// Drives withLoader to the end and records what the caller sees.
struct Outcome {
  bool done = false;
  std::optional<int> value;
  std::string error;
};

QCoro::Task<> runWithLoader(std::function<QCoro::Task<int>()> operation, LoaderManager& manager,
                            Outcome& outcome) {
  try {
    outcome.value = co_await withLoader(std::move(operation), manager);
  } catch (const std::runtime_error& e) {
    outcome.error = e.what();
  }
  outcome.done = true;
}

TEST_F(OverlayFixture, WithLoaderShowsWhileTheOperationRunsAndHidesOnEveryPath) {
  host.attachTo(manager);
  Gate first;
  bool shownWhileRunning = false;
  Outcome ok;
  auto pending = runWithLoader(
      [&]() -> QCoro::Task<int> {
        shownWhileRunning = host.isOverlayShown();
        co_await GateAwaiter{first};
        co_return 42;
      },
      manager, ok);
  EXPECT_TRUE(shownWhileRunning);
  EXPECT_TRUE(host.isOverlayShown());
  EXPECT_EQ(manager.activeCount(), 1);
  first.open();
  ASSERT_TRUE(waitUntil([&] { return ok.done; }));
  EXPECT_EQ(ok.value, 42);
  EXPECT_EQ(manager.activeCount(), 0);
  EXPECT_FALSE(host.isOverlayShown());

  Gate second;
  Outcome failed;
  auto failing = runWithLoader(
      [&]() -> QCoro::Task<int> {
        co_await GateAwaiter{second};
        throw std::runtime_error("disk full");
      },
      manager, failed);
  EXPECT_TRUE(host.isOverlayShown());
  second.open();
  ASSERT_TRUE(waitUntil([&] { return failed.done; }));
  EXPECT_EQ(failed.error, "disk full");
  EXPECT_FALSE(failed.value.has_value());
  EXPECT_EQ(manager.activeCount(), 0);
  EXPECT_FALSE(host.isOverlayShown());

  // An operation that fails at once, before its first await.
  Outcome immediate;
  auto atOnce = runWithLoader(
      []() -> QCoro::Task<int> {
        throw std::runtime_error("refused");
        co_return 0;
      },
      manager, immediate);
  ASSERT_TRUE(waitUntil([&] { return immediate.done; }));
  EXPECT_EQ(immediate.error, "refused");
  EXPECT_EQ(manager.activeCount(), 0);
}

}  // namespace
}  // namespace quorvel
