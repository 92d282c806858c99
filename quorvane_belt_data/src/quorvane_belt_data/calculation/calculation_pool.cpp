#include "quorvane_belt_data/calculation/calculation_pool.h"

#include <algorithm>
#include <system_error>

namespace quorvane {

CalculationPool::~CalculationPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t CalculationPool::threadCount() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return threads_.size();
}

void CalculationPool::startHelpers(unsigned wanted) {
  // Called with the mutex held.
  while (threads_.size() < wanted) {
    try {
      threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      return;  // no thread to spare: the threads there are (or the caller alone) do the work
    }
  }
}

void CalculationPool::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Batch* batch = queue_.front();
    --batch->waiting;
    ++batch->running;
    if (batch->waiting == 0) queue_.pop_front();
    lock.unlock();
    (*batch->work)();
    lock.lock();
    --batch->running;
    if (batch->running == 0) copyDone_.notify_all();
  }
}

void CalculationPool::run(unsigned helpers, const std::function<void()>& work) {
  Batch batch;
  batch.work = &work;
  unsigned offered = 0;
  if (helpers > 0) {
    const std::lock_guard<std::mutex> lock(mutex_);
    startHelpers(helpers);
    offered = std::min<unsigned>(helpers, static_cast<unsigned>(threads_.size()));
    batch.waiting = offered;
    if (offered > 0) queue_.push_back(&batch);
  }
  for (unsigned i = 0; i < offered; ++i) workReady_.notify_one();
  work();
  std::unique_lock<std::mutex> lock(mutex_);
  // Copies still waiting would find nothing left to do: they are withdrawn.
  if (batch.waiting > 0) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), &batch), queue_.end());
    batch.waiting = 0;
  }
  copyDone_.wait(lock, [&] { return batch.running == 0; });
}

}  // namespace quorvane
