#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace service_emulator {

// The services' time in epoch seconds: the wall clock, or, once set, a stopped clock that only
// moves when advanced, so tests see exact times.
class EmulatorClock {
 public:
  std::int64_t now() const {
    std::lock_guard lock(_mutex);
    return _frozen ? _frozenAt : systemNow() + _offset;
  }
  std::int64_t offset() const {
    std::lock_guard lock(_mutex);
    return _frozen ? _frozenAt - systemNow() : _offset;
  }
  bool frozen() const {
    std::lock_guard lock(_mutex);
    return _frozen;
  }
  void set(std::int64_t epochSeconds) {
    std::lock_guard lock(_mutex);
    _frozen = true;
    _frozenAt = epochSeconds;
  }
  void advance(std::int64_t seconds) {
    std::lock_guard lock(_mutex);
    (_frozen ? _frozenAt : _offset) += seconds;
  }
  void reset() {
    std::lock_guard lock(_mutex);
    _frozen = false;
    _offset = 0;
  }

 private:
  static std::int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  mutable std::mutex _mutex;
  bool _frozen = false;
  std::int64_t _frozenAt = 0;
  std::int64_t _offset = 0;
};

}  // namespace service_emulator
