#include "quorvel/shared/async/off_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "event_loop_wait.h"
#include "quorvel/shared/models/result.h"

namespace quorvel {
namespace {

QThread* uiThread() {
  return QCoreApplication::instance()->thread();
}

TEST(OffThread, WorkRunsOnThePoolAndItsCompletionOnTheCallersThread) {
  QObject context;
  QThread* workThread = nullptr;
  QThread* doneThread = nullptr;
  std::optional<int> value;
  offThread(
      &context,
      [&] {
        workThread = QThread::currentThread();
        return 42;
      },
      [&](int v) {
        doneThread = QThread::currentThread();
        value = v;
      });
  ASSERT_TRUE(testing::waitUntil([&] { return value.has_value(); }));
  EXPECT_EQ(*value, 42);
  EXPECT_NE(workThread, uiThread());
  EXPECT_EQ(doneThread, uiThread());
}

TEST(OffThread, CompletionIsDroppedWhenItsContextDied) {
  auto context = std::make_unique<QObject>();
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  bool done = false;
  offThread(
      context.get(), [opened] { opened.wait(); }, [&] { done = true; });
  context.reset();
  gate.set_value();
  QThreadPool::globalInstance()->waitForDone();
  testing::drainEvents();
  EXPECT_FALSE(done);
}

TEST(OffThread, ExceptionOfWorkReturningAResultBecomesAnUnexpectedFailure) {
  QObject context;
  std::optional<Result<int>> outcome;
  offThread(
      &context, []() -> Result<int> { throw std::runtime_error("disk gone"); },
      [&](Result<int> r) { outcome = std::move(r); });
  ASSERT_TRUE(testing::waitUntil([&] { return outcome.has_value(); }));
  ASSERT_FALSE(outcome->ok());
  EXPECT_EQ(outcome->failure(), (Failure{FailureKind::unexpected, "disk gone"}));
}

QCoro::Task<> awaitBoth(QObject* context, std::optional<std::string>& text, std::string& error,
                        QThread*& resumedOn) {
  auto produce = [] { return std::string("done"); };
  auto fail = []() -> int { throw std::invalid_argument("bad input"); };
  text = co_await offThread(context, produce);
  resumedOn = QThread::currentThread();
  try {
    co_await offThread(context, fail);
  } catch (const std::invalid_argument& e) {
    error = e.what();
  }
}

TEST(OffThread, AwaitedWorkResumesOnTheCallersThreadAndRethrowsItsException) {
  QObject context;
  std::optional<std::string> text;
  std::string error;
  QThread* resumedOn = nullptr;
  awaitBoth(&context, text, error, resumedOn);
  ASSERT_TRUE(testing::waitUntil([&] { return !error.empty(); }));
  EXPECT_EQ(text, "done");
  EXPECT_EQ(resumedOn, uiThread());
  EXPECT_EQ(error, "bad input");
}

// Without a context the awaiting coroutine always resumes, here after its caller's frame and
// any object it might have named are long gone.
QCoro::Task<> awaitWithoutContext(std::shared_ptr<std::optional<std::string>> text,
                                  std::shared_ptr<std::string> error,
                                  std::shared_ptr<QThread*> workedOn,
                                  std::shared_ptr<QThread*> resumedOn) {
  auto produce = [workedOn] {
    *workedOn = QThread::currentThread();
    return std::string("stored");
  };
  auto fail = [] { throw std::runtime_error("disk full"); };
  *text = co_await offThread(produce);
  *resumedOn = QThread::currentThread();
  try {
    co_await offThread(fail);
  } catch (const std::runtime_error& e) {
    *error = e.what();
  }
}

TEST(OffThread, AwaitedWorkWithoutAContextRunsOnThePoolAndResumesOnTheCallersThread) {
  auto text = std::make_shared<std::optional<std::string>>();
  auto error = std::make_shared<std::string>();
  auto workedOn = std::make_shared<QThread*>(nullptr);
  auto resumedOn = std::make_shared<QThread*>(nullptr);
  awaitWithoutContext(text, error, workedOn, resumedOn);
  ASSERT_TRUE(testing::waitUntil([&] { return !error->empty(); }));
  EXPECT_EQ(*text, "stored");
  EXPECT_NE(*workedOn, uiThread());
  EXPECT_EQ(*resumedOn, uiThread());
  EXPECT_EQ(*error, "disk full");
}

// Jobs queued behind a running one on a one-thread pool: the pool thread takes each from Qt's
// queue without waiting, so only the hand-overs of our own code order what the caller built
// (the work's captures) before the worker reads it, and what the worker left (the outcome)
// before the caller reads it. The race checker reports the reads where that is missing; here
// every queued job also proves it ran in order, on the pool, and finished on the caller's
// thread. A job the pool dropped unrun still ends: a Result's caller gets a failure, others
// nothing.
TEST(OffThread, JobsQueuedBehindABusyWorkerHandOverTheirWorkAndOutcome) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  QObject context;
  // Qt's semaphore waits without any lock the race checker sees.
  QSemaphore opened;
  bool firstDone = false;
  offThread(
      pool, &context, [&opened] { opened.acquire(); }, [&] { firstDone = true; });
  std::vector<std::string> texts;
  std::vector<QThread*> doneThreads;
  constexpr int kQueued = 8;
  for (int i = 0; i < kQueued; ++i) {
    std::string text = "job " + std::to_string(i) + std::string(40, 'x');  // on the heap
    offThread(
        pool, &context, [text] { return text + " ran"; },
        [&](std::string ran) {
          texts.push_back(std::move(ran));
          doneThreads.push_back(QThread::currentThread());
        });
  }
  opened.release();
  ASSERT_TRUE(testing::waitUntil([&] { return texts.size() == kQueued; }));
  EXPECT_TRUE(firstDone);
  for (int i = 0; i < kQueued; ++i) {
    EXPECT_EQ(texts[i], "job " + std::to_string(i) + std::string(40, 'x') + " ran");
    EXPECT_EQ(doneThreads[i], uiThread());
  }

  // Dropped unrun: one Result job and one plain job wait behind a blocked one, then the pool's
  // queue is cleared.
  std::optional<Result<int>> dropped;
  bool plainDone = false;
  offThread(
      pool, &context, [&opened] { opened.acquire(); }, [] {});
  offThread(
      pool, &context, []() -> Result<int> { return 1; },
      [&](Result<int> r) { dropped = std::move(r); });
  offThread(
      pool, &context, [] { return 2; }, [&](int) { plainDone = true; });
  pool.clear();
  opened.release();
  ASSERT_TRUE(testing::waitUntil([&] { return dropped.has_value(); }));
  ASSERT_FALSE(dropped->ok());
  EXPECT_EQ(dropped->failure().kind, FailureKind::unexpected);
  pool.waitForDone();
  testing::drainEvents();
  EXPECT_FALSE(plainDone);
}

// A call posted from another thread runs on the receiver's thread with everything it carries,
// and is dropped with a receiver that died first.
TEST(PostTo, CarriesItsCallToTheReceiversThread) {
  QObject receiver;
  std::string carried;
  QThread* ranOn = nullptr;
  std::thread worker([&] {
    std::string text = "posted from a worker" + std::string(40, '!');  // on the heap
    postTo(&receiver, [text, &carried, &ranOn] {
      carried = text;
      ranOn = QThread::currentThread();
    });
  });
  // Joined only afterwards: joining orders the worker's writes by itself.
  const bool ran = testing::waitUntil([&] { return ranOn != nullptr; });
  worker.join();
  ASSERT_TRUE(ran);
  EXPECT_EQ(carried, "posted from a worker" + std::string(40, '!'));
  EXPECT_EQ(ranOn, uiThread());

  auto gone = std::make_unique<QObject>();
  bool dropped = true;
  postTo(gone.get(), [&dropped] { dropped = false; });
  gone.reset();
  testing::drainEvents();
  EXPECT_TRUE(dropped);
}

TEST(Result, HoldsAValueOrAFailureAndRefusesTheWrongRead) {
  const Result<int> good = 3;
  const Result<int> bad = Result<int>::fail(FailureKind::network, "offline");
  EXPECT_TRUE(good.ok());
  EXPECT_EQ(good.value(), 3);
  EXPECT_THROW((void)good.failure(), std::logic_error);
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.failure().kind, FailureKind::network);
  EXPECT_EQ(bad.valueOr(-1), -1);
  EXPECT_THROW((void)bad.value(), std::logic_error);

  const Result<void> done;
  const Result<void> failed = Failure{FailureKind::storage, "locked"};
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(failed.failure().message, "locked");
}

}  // namespace
}  // namespace quorvel
