// Waiting in tests without sleeping: process events until a condition holds, with a generous
// upper bound that only a hang reaches.
#pragma once

#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace quorvel::testing {

inline bool waitUntil(const std::function<bool()>& condition, int boundMs = 30000) {
  QDeadlineTimer deadline(boundMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

// Delivers everything already posted (and what that posts in turn, a bounded number of times).
inline void drainEvents() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// What a task threw, or null. (A task's value cannot be an exception_ptr itself.)
struct Caught {
  std::exception_ptr error;
};

template <typename T>
QCoro::Task<Caught> failureOf(QCoro::Task<T>& task) {
  try {
    co_await task;
  } catch (...) {
    co_return Caught{std::current_exception()};
  }
  co_return Caught{};
}

// Waits for `task` in a nested event loop and gives what it threw, or null (QCoro::waitFor alone
// never returns from a task that throws).
template <typename T>
std::exception_ptr waitForFailure(QCoro::Task<T>& task) {
  auto caught = failureOf(task);
  return QCoro::waitFor(caught).error;
}

}  // namespace quorvel::testing
