// Keeps the design session's one drive safe while a calculation works on it. Calculations run
// one at a time on a serial worker thread; the session drive is also edited on the UI thread
// without a lock. An edit that arrives while a calculation runs waits in line and is applied on
// the UI thread when the calculation ends, so the worker and the UI thread never touch the
// session at the same time, and every step runs in the order it was asked for: a calculation
// asked for after an edit sees that edit. An edit during a calculation is a caller's mistake
// (the screens wait for the calculation): debug builds assert on it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/async/serial_worker.h"

namespace quorvel {

class SessionGate : public QObject {
 public:
  // Told the operation's name when an edit arrives during a calculation.
  using EditDuringCalculation = std::function<void(const char* operation)>;

  explicit SessionGate(QObject* parent = nullptr);
  // Waits for the calculation on the worker; calculations still waiting end in ContextDestroyed
  // and queued edits are dropped.
  ~SessionGate() override;

  // From the moment a calculation is asked for until its end has reached the UI thread.
  bool calculationRunning() const { return _running; }
  // Steps (edits and calculations) waiting for the running calculation.
  std::size_t queuedSteps() const { return _queue.size(); }

  // Applies `change` now, or queues it behind the running calculation. A queued change that
  // throws is logged: its caller has moved on.
  void edit(const char* operation, std::function<void()> change);

  // Runs `work` on the serial worker once every step asked for before it has ended. Its value
  // or exception reaches the awaiting caller after the gate has moved on to the next step.
  template <typename R>
  QCoro::Task<R> calculate(std::function<R()> work);

  // Replaces what happens on an edit during a calculation (by default: a warning, and a failed
  // assertion in debug builds). The edit is queued either way.
  void setEditDuringCalculation(EditDuringCalculation check) {
    _editDuringCalculation = std::move(check);
  }

 private:
  struct Step {
    bool calculation = false;
    std::function<void()> run;  // for a calculation: hands it to the worker
  };

  void enqueue(Step step);
  // Runs queued edits until the queue is empty or a calculation has been started.
  void advance();
  void calculationEnded();

  // The session passes to the worker and back through offThread's hand-overs.
  SerialWorker _worker{QStringLiteral("calculation_worker")};
  std::deque<Step> _queue;
  bool _running = false;
  std::uint64_t _nextId = 0;
  // Ends each awaited calculation that has not ended, should the gate go first.
  std::map<std::uint64_t, std::function<void()>> _abandon;
  EditDuringCalculation _editDuringCalculation;
};

template <typename R>
QCoro::Task<R> SessionGate::calculate(std::function<R()> work) {
  using Outcome = detail::Outcome<R>;
  auto promise = std::make_shared<QPromise<Outcome>>();
  QFuture<Outcome> future = promise->future();
  promise->start();
  const std::uint64_t id = _nextId++;
  _abandon.emplace(id, [promise] {
    Outcome outcome;
    outcome.error = std::make_exception_ptr(ContextDestroyed());
    promise->addResult(std::move(outcome));
    promise->finish();
  });
  enqueue(Step{true, [this, id, work = std::move(work), promise] {
                 auto caught = [work] { return detail::runCaught(work); };
                 offThread(_worker.pool(), this, caught, [this, id, promise](Outcome outcome) {
                   // The gate moves on first, so the caller resumes to a session it may edit.
                   _abandon.erase(id);
                   calculationEnded();
                   promise->addResult(std::move(outcome));
                   promise->finish();
                 });
               }});
  Outcome outcome = co_await future;
  co_return detail::unwrap<R>(std::move(outcome));
}

}  // namespace quorvel
