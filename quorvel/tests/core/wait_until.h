// Waiting in tests without sleeping: process events until a condition holds, with a generous
// upper bound that only a hang reaches.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>

namespace quorvel::testing {

// Objects released with deleteLater() go too, as they would in the application's own loop:
// also those released before the wait, by work that ended before its await (a pool job finished
// first) and so ran to its end in the call that started it.
inline bool waitUntil(const std::function<bool()>& condition, int boundMs = 30000) {
  QDeadlineTimer deadline(boundMs);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Delivers everything already posted (and what that posts in turn, a bounded number of times).
inline void drainEvents() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace quorvel::testing
