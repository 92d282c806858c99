// Waiting in tests for coroutine tasks: what a task threw, without sleeping.
#pragma once

#include <exception>

#include <qcoro/qcorotask.h>

#include "core/wait_until.h"

namespace quorvel::testing {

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
