#include "quorvel/shared/async/serial_worker.h"

#include <exception>
#include <utility>

#include <QRunnable>

#include "quorvel/shared/async/off_thread.h"

namespace quorvel {

namespace {

class SerialJob final : public QRunnable {
 public:
  explicit SerialJob(std::function<void()> job) : _job(std::move(job)) {}

  void run() override {
    detail::passHandOver();
    try {
      _job();
    } catch (...) {
      detail::logDroppedError(std::current_exception());
    }
    _job = nullptr;  // its captures go before the next job starts
    detail::passHandOver();
  }

 private:
  std::function<void()> _job;
};

}  // namespace

SerialWorker::SerialWorker(const QString& name) {
  _pool.setMaxThreadCount(1);
  _pool.setObjectName(name);
}

SerialWorker::~SerialWorker() {
  waitForDone();
}

void SerialWorker::post(std::function<void()> job) {
  auto* runnable = new SerialJob(std::move(job));
  detail::passHandOver();
  _pool.start(runnable);
}

void SerialWorker::waitForDone() {
  _pool.waitForDone();
  detail::passHandOver();
}

}  // namespace quorvel
