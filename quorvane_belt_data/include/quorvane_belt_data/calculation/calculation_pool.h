#pragma once

// The helper threads a calculation shares its work with. They are started once and then wait
// for work, so a calculation costs a wake-up of each helper instead of a new thread (and a
// fresh stack and heap) each.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane {

class CalculationPool {
 public:
  // Each run context has its own (RunContext::pool).
  CalculationPool() = default;
  ~CalculationPool();
  CalculationPool(const CalculationPool&) = delete;
  CalculationPool& operator=(const CalculationPool&) = delete;

  // Runs `work` on this thread and on up to `helpers` pool threads at once, and returns when
  // every copy that started has returned. A copy no helper has taken by the time this thread's
  // own copy returns is not run at all, so `work` must share its work out itself (each copy
  // taking the next item until none is left). `work` must not throw. Several threads may run
  // work at once; the helpers serve them in turn.
  void run(unsigned helpers, const std::function<void()>& work);

  // Helper threads started so far.
  std::size_t threadCount() const;

 private:
  struct Batch {
    const std::function<void()>* work = nullptr;
    unsigned waiting = 0;  // copies no helper has taken yet
    unsigned running = 0;  // copies a helper is running
  };
  void serve();
  void startHelpers(unsigned wanted);

  mutable std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable copyDone_;
  std::deque<Batch*> queue_;  // batches with copies waiting, oldest first
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace quorvane
