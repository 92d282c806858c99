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
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
  // Told the operation's name when a read cannot see the edits queued behind a calculation.
  using StaleRead = std::function<void(const char* operation)>;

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

  // Reads the session now, on the UI thread: calculations work on copies, so a read never
  // waits. While edits wait behind a running calculation the read cannot see them: that is
  // reported (by default logged), as the caller's mistake it is (the screens wait for the
  // calculation). Every read of the session goes through here.
  template <typename R>
  R read(const char* operation, const std::function<R()>& reader) const {
    if (editsWaiting() && _staleRead) _staleRead(operation);
    return reader();
  }

  // Runs `work` on the serial worker once every step asked for before it has ended. Its value
  // or exception reaches the awaiting caller after the gate has moved on to the next step.
  template <typename R>
  QCoro::Task<R> calculate(std::function<R()> work);
  // The same, with the work made on the UI thread when its turn has come: `prepare` may read
  // and set up the session there and returns work that touches only what it was given, so the
  // worker writes nothing the UI thread reads. An exception of `prepare` reaches the caller.
  template <typename R>
  QCoro::Task<R> calculatePrepared(std::function<std::function<R()>()> prepare);
  // The same, with a last step back on the UI thread: the work returns `land`, which the gate
  // runs as soon as the work has ended, before any step asked for after the calculation. `land`
  // may write what the calculation gives the session and makes the caller's value (or throws).
  template <typename R>
  using Landing = std::function<R()>;
  template <typename R>
  QCoro::Task<R> calculateThenLand(std::function<std::function<Landing<R>()>()> prepare);

  // Replaces what happens on an edit during a calculation (by default: a warning, and a failed
  // assertion in debug builds). The edit is queued either way.
  void setEditDuringCalculation(EditDuringCalculation check) {
    _editDuringCalculation = std::move(check);
  }
  // Replaces what a stale read reports (by default: a warning).
  void setStaleRead(StaleRead report) { _staleRead = std::move(report); }

 private:
  struct Step {
    bool calculation = false;
    std::function<void()> run;  // for a calculation: hands it to the worker
  };

  bool editsWaiting() const;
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
  StaleRead _staleRead;
};

template <typename R>
QCoro::Task<R> SessionGate::calculate(std::function<R()> work) {
  std::function<std::function<R()>()> prepare = [work = std::move(work)] { return work; };
  co_return co_await calculatePrepared(std::move(prepare));
}

template <typename R>
QCoro::Task<R> SessionGate::calculatePrepared(std::function<std::function<R()>()> prepare) {
  std::function<std::function<Landing<R>()>()> prepareLanding = [prepare = std::move(prepare)] {
    std::function<R()> work = prepare();
    return std::function<Landing<R>()>([work = std::move(work)] {
      auto value = std::make_shared<R>(work());
      return Landing<R>([value] { return std::move(*value); });
    });
  };
  co_return co_await calculateThenLand<R>(std::move(prepareLanding));
}

template <typename R>
QCoro::Task<R> SessionGate::calculateThenLand(
    std::function<std::function<Landing<R>()>()> prepare) {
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
  enqueue(Step{true, [this, id, prepare = std::move(prepare), promise] {
                 std::function<Landing<R>()> work;
                 try {
                   work = prepare();
                 } catch (...) {
                   work = [error = std::current_exception()]() -> Landing<R> {
                     std::rethrow_exception(error);
                   };
                 }
                 auto caught = [work] { return detail::runCaught(work); };
                 offThread(_worker.pool(), this, caught,
                           [this, id, promise](detail::Outcome<Landing<R>> worked) {
                             Outcome outcome;
                             if (worked.error) {
                               outcome.error = worked.error;
                             } else {
                               outcome = detail::runCaught(*worked.value);
                             }
                             // The gate moves on first, so the caller resumes to a session it
                             // may edit.
                             _abandon.erase(id);
                             calculationEnded();
                             promise->addResult(std::move(outcome));
                             promise->finish();
                           });
               }});
  std::optional<Outcome> landed;
  {
    detail::PendingResumption pending;
    landed = co_await future;
  }
  Outcome outcome = std::move(*landed);
  co_return detail::unwrap<R>(std::move(outcome));
}

}  // namespace quorvel
