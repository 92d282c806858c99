// The one way the application moves work off the UI thread: the work runs on the shared thread
// pool and its completion comes back, queued, to the thread that asked for it. A completion
// whose context object has died is dropped (callback form) or unwinds the awaiting coroutine
// without touching the context (coroutine form).
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include "quorvel/shared/models/result.h"

namespace quorvel {

// Thrown into a coroutine that awaited work for a context object which died meanwhile. It
// unwinds the coroutine chain (state holders stop there); nothing should catch it but the
// holder framework.
class ContextDestroyed : public std::exception {
 public:
  const char* what() const noexcept override { return "context object destroyed during an await"; }
};

// What a failure says: the message of a std::exception, else "unknown error".
std::string describe(const std::exception_ptr& error);

// Whether work ended because the application is closing (its store or transfers closed under it):
// an expected end, passed on as a failure but never reported.
bool endedByClosing(const std::exception_ptr& error);

// How many coroutines wait for a resumption that the event loop is still to deliver: a pool
// job's end, a channel's reply, a calculation's landing. Whoever owns what those coroutines
// refer to frees it only once this is 0 (a coroutine whose context died still unwinds through
// its guards); it is never waited for, only looked at from the event loop.
std::size_t pendingResumptions();

namespace detail {

inline constinit std::atomic<std::size_t> pendingResumptionCount{0};

// Counts one such coroutine while it lives: made before the coroutine suspends, ended once it
// has been resumed (or once nothing can resume it any more).
class PendingResumption {
 public:
  PendingResumption() { pendingResumptionCount.fetch_add(1, std::memory_order_relaxed); }
  ~PendingResumption() { pendingResumptionCount.fetch_sub(1, std::memory_order_relaxed); }
  PendingResumption(const PendingResumption&) = delete;
  PendingResumption& operator=(const PendingResumption&) = delete;
};

}  // namespace detail

namespace detail {

using quorvel::describe;

// What came back from the pool: the value, or the exception the work threw.
template <typename R>
struct Outcome {
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
  std::exception_ptr error;
};

template <typename F>
auto runCaught(F& work) {
  using R = std::invoke_result_t<F&>;
  Outcome<R> outcome;
  try {
    if constexpr (std::is_void_v<R>) {
      work();
      outcome.value = true;
    } else {
      outcome.value.emplace(work());
    }
  } catch (...) {
    outcome.error = std::current_exception();
  }
  return outcome;
}

// Work that returns a Result turns an escaped exception into an unexpected failure, so that
// callers only ever see values.
template <typename R>
R unwrap(Outcome<R>&& outcome) {
  if (outcome.error) {
    if constexpr (IsResult<R>::value) {
      return Failure{FailureKind::unexpected, describe(outcome.error)};
    } else {
      std::rethrow_exception(outcome.error);
    }
  }
  if constexpr (!std::is_void_v<R>) return std::move(*outcome.value);
}

void logDroppedError(const std::exception_ptr& error);

// Qt's hand-overs between threads (the pool's queue, posted events, a future's end) order what
// one side wrote before them and what the other reads after them, but inside Qt's libraries,
// where a race checker cannot see it. Every hand-over of ours therefore also passes this mutex:
// the giving side unlocks it once all it hands over is written, the taking side locks it before
// it reads any of that. Nothing is done while holding it, so it costs next to nothing.
inline constinit std::mutex handOverMutex;

// Giving side, once everything handed over is written; taking side, before reading any of it.
inline void passHandOver() {
  std::lock_guard pass(handOverMutex);
}

// Where a pool job leaves its outcome for the thread that awaits it.
template <typename R>
using OutcomeSlot = std::shared_ptr<std::optional<Outcome<R>>>;

// The outcome a finished job left, read after the hand-over; a job dropped unrun (its pool was
// cleared) left none.
template <typename R>
Outcome<R> takeOutcome(const OutcomeSlot<R>& slot) {
  passHandOver();
  if (*slot) return std::move(**slot);
  Outcome<R> dropped;
  dropped.error = std::make_exception_ptr(std::runtime_error("background work dropped unrun"));
  return dropped;
}

// A pool job that reads nothing it was given before the hand-over, and hands its outcome back
// through `slot` (not through the future's result store, which lives inside Qt).
template <typename F>
class PoolJob final : public QRunnable {
 public:
  using R = std::invoke_result_t<F&>;

  PoolJob(F work, OutcomeSlot<R> slot, QPromise<void> done)
      : _work(std::move(work)), _slot(std::move(slot)), _done(std::move(done)) {}

  void run() override {
    passHandOver();
    Outcome<R> outcome = runCaught(*_work);
    _work.reset();  // its captures go before the awaiting side runs
    *_slot = std::move(outcome);
    passHandOver();
    _done.finish();
  }

 private:
  std::optional<F> _work;
  OutcomeSlot<R> _slot;
  QPromise<void> _done;
};

// Starts a copy of `work` on `pool`; the future ends when the outcome is in `slot`.
template <typename F>
QFuture<void> startJob(QThreadPool& pool, F work,
                       const OutcomeSlot<std::invoke_result_t<F&>>& slot) {
  QPromise<void> done;
  QFuture<void> future = done.future();
  done.start();
  auto* job = new PoolJob<F>(std::move(work), slot, std::move(done));
  passHandOver();
  pool.start(job);
  return future;
}

}  // namespace detail

// Runs `call` on `receiver`'s thread, later, from its event loop (dropped when `receiver` dies
// first). The hand-over of `call` is stated in our own code, as for pool jobs.
template <typename F>
void postTo(QObject* receiver, F call) {
  // Held until the event is posted: the receiver's thread may run it at once, and then waits
  // here until every byte of `call` has been written.
  std::unique_lock giving(detail::handOverMutex);
  QMetaObject::invokeMethod(
      receiver,
      [call = std::move(call)]() mutable {
        detail::passHandOver();
        call();
      },
      Qt::QueuedConnection);
}

// Runs `work` (a copy of it) on the shared pool and awaits it; the coroutine resumes on its own
// thread. When `context` died meanwhile, ContextDestroyed is thrown instead of returning. An
// exception of the work is rethrown here, except for work returning a Result, where it becomes
// a failure.
//
// `work` must be a named object: GCC 12 destroys a lambda or aggregate temporary written inside
// a co_await expression twice, so
//   auto load = [repo] { return repo->load(); };
//   auto records = co_await offThread(this, load);
// and never `co_await offThread(this, [repo] { ... })` (which does not compile here).
template <typename F>
auto offThread(QObject* context, F& work) -> QCoro::Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  QPointer<QObject> guard(context);
  auto slot = std::make_shared<std::optional<detail::Outcome<R>>>();
  QFuture<void> finished = detail::startJob(*QThreadPool::globalInstance(), work, slot);
  {
    detail::PendingResumption pending;
    co_await finished;
  }
  detail::Outcome<R> outcome = detail::takeOutcome<R>(slot);
  if (!guard) throw ContextDestroyed();
  co_return detail::unwrap<R>(std::move(outcome));
}

// The same for work awaited by a coroutine that must run to its end whoever waited for it (a
// repository finishing a write it started): no context, so it always resumes.
template <typename F>
auto offThread(F& work) -> QCoro::Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  auto slot = std::make_shared<std::optional<detail::Outcome<R>>>();
  QFuture<void> finished = detail::startJob(*QThreadPool::globalInstance(), work, slot);
  {
    detail::PendingResumption pending;
    co_await finished;
  }
  co_return detail::unwrap<R>(detail::takeOutcome<R>(slot));
}

// Runs `work` on `pool`; `done` gets its value on `context`'s thread, unless `context` died
// first. An exception of the work is logged and `done` is not called, except for work returning
// a Result, where it reaches `done` as a failure.
template <typename F, typename Done>
void offThread(QThreadPool& pool, QObject* context, F work, Done done) {
  using R = std::invoke_result_t<F&>;
  auto slot = std::make_shared<std::optional<detail::Outcome<R>>>();
  auto* watcher = new QFutureWatcher<void>(context);
  // Counted until `done` has run, or until the watcher goes with its context and `done` with it.
  auto pending = std::make_shared<detail::PendingResumption>();
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                   [watcher, slot, pending, done = std::move(done)]() mutable {
                     const auto counted = std::move(pending);
                     watcher->deleteLater();
                     detail::Outcome<R> outcome = detail::takeOutcome<R>(slot);
                     if (outcome.error && !IsResult<R>::value) {
                       detail::logDroppedError(outcome.error);
                       return;
                     }
                     if constexpr (std::is_void_v<R>) {
                       done();
                     } else {
                       done(detail::unwrap<R>(std::move(outcome)));
                     }
                   });
  watcher->setFuture(detail::startJob(pool, std::move(work), slot));
}

// The same on the shared pool.
template <typename F, typename Done>
void offThread(QObject* context, F work, Done done) {
  offThread(*QThreadPool::globalInstance(), context, std::move(work), std::move(done));
}

// Awaits `task` for `context`: when `context` died meanwhile, ContextDestroyed is thrown
// instead of returning.
template <typename T>
QCoro::Task<T> guarded(QObject* context, QCoro::Task<T> task) {
  QPointer<QObject> guard(context);
  if constexpr (std::is_void_v<T>) {
    co_await task;
    if (!guard) throw ContextDestroyed();
  } else {
    T value = co_await task;
    if (!guard) throw ContextDestroyed();
    co_return value;
  }
}

}  // namespace quorvel
