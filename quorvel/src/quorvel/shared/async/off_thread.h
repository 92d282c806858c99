// The one way the application moves work off the UI thread: the work runs on the shared thread
// pool and its completion comes back, queued, to the thread that asked for it. A completion
// whose context object has died is dropped (callback form) or unwinds the awaiting coroutine
// without touching the context (coroutine form).
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "quorvel/shared/models/result.h"

namespace quorvel {

// Thrown into a coroutine that awaited work for a context object which died meanwhile. It
// unwinds the coroutine chain (state holders stop there); nothing should catch it but the
// holder framework.
class ContextDestroyed : public std::exception {
 public:
  const char* what() const noexcept override { return "context object destroyed during an await"; }
};

namespace detail {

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

std::string describe(const std::exception_ptr& error);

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

}  // namespace detail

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
  QFuture<detail::Outcome<R>> future = QtConcurrent::run(
      QThreadPool::globalInstance(), [work]() mutable { return detail::runCaught(work); });
  detail::Outcome<R> outcome = co_await future;
  if (!guard) throw ContextDestroyed();
  co_return detail::unwrap<R>(std::move(outcome));
}

// The same for work awaited by a coroutine that must run to its end whoever waited for it (a
// repository finishing a write it started): no context, so it always resumes.
template <typename F>
auto offThread(F& work) -> QCoro::Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  QFuture<detail::Outcome<R>> future = QtConcurrent::run(
      QThreadPool::globalInstance(), [work]() mutable { return detail::runCaught(work); });
  detail::Outcome<R> outcome = co_await future;
  co_return detail::unwrap<R>(std::move(outcome));
}

// Runs `work` on `pool`; `done` gets its value on `context`'s thread, unless `context` died
// first. An exception of the work is logged and `done` is not called, except for work returning
// a Result, where it reaches `done` as a failure.
template <typename F, typename Done>
void offThread(QThreadPool& pool, QObject* context, F work, Done done) {
  using R = std::invoke_result_t<F&>;
  auto* watcher = new QFutureWatcher<detail::Outcome<R>>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                   [watcher, done = std::move(done)]() mutable {
                     watcher->deleteLater();
                     detail::Outcome<R> outcome = watcher->future().takeResult();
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
  watcher->setFuture(QtConcurrent::run(
      &pool, [work = std::move(work)]() mutable { return detail::runCaught(work); }));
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
