#include "quorvel/provider/session_gate.h"

#include <exception>

#include "quorvel/provider/provider_log.h"

namespace quorvel {

namespace {

void warnAndAssert(const char* operation) {
  qCWarning(lcProvider) << "session edit during a calculation, applied after it:" << operation;
  Q_ASSERT_X(false, operation, "session edit during a calculation");
}

void warnStaleRead(const char* operation) {
  qCWarning(lcProvider) << "session read before the edits queued behind a calculation:"
                        << operation;
}

}  // namespace

SessionGate::SessionGate(QObject* parent)
    : QObject(parent), _editDuringCalculation(warnAndAssert), _staleRead(warnStaleRead) {}

SessionGate::~SessionGate() {
  _worker.waitForDone();
  _queue.clear();
  auto abandon = std::move(_abandon);
  for (auto& [id, end] : abandon) end();
}

void SessionGate::edit(const char* operation, std::function<void()> change) {
  if (!_running) {
    change();
    return;
  }
  if (_editDuringCalculation) _editDuringCalculation(operation);
  enqueue(Step{false, [operation, change = std::move(change)] {
                 try {
                   change();
                 } catch (const std::exception& error) {
                   qCWarning(lcProvider)
                       << "queued session edit failed:" << operation << error.what();
                 } catch (...) {
                   qCWarning(lcProvider) << "queued session edit failed:" << operation;
                 }
               }});
}

bool SessionGate::editsWaiting() const {
  for (const Step& step : _queue) {
    if (!step.calculation) return true;
  }
  return false;
}

void SessionGate::enqueue(Step step) {
  _queue.push_back(std::move(step));
  if (!_running) advance();
}

void SessionGate::advance() {
  while (!_running && !_queue.empty()) {
    Step step = std::move(_queue.front());
    _queue.pop_front();
    _running = step.calculation;
    step.run();
  }
}

void SessionGate::calculationEnded() {
  _running = false;
  advance();
}

}  // namespace quorvel
