// One worker thread of its own that runs jobs strictly one at a time and in the order they were
// handed over: for owners whose steps must never overlap or overtake each other (the usage-event
// logger, the analytics sender, the calculation gate). Waiting for a job's future never runs the
// job on the waiting thread, so the order holds whoever waits.
#pragma once

#include <QString>
#include <QThreadPool>
#include <functional>

namespace quorvel {

class SerialWorker {
 public:
  explicit SerialWorker(const QString& name);
  // Runs the jobs already handed over to their end.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues `job` behind every job handed over before it. An exception it throws is logged and
  // the jobs behind it still run.
  void post(std::function<void()> job);

  // Blocks until every job handed over so far has ended; for owners going away.
  void waitForDone();

  // The one-thread pool itself, for offThread's awaitable forms.
  QThreadPool& pool() { return _pool; }

 private:
  QThreadPool _pool;
};

}  // namespace quorvel
