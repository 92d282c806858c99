#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace service_emulator {

// Wall-clock seconds shifted by a settable offset, so tests can move the service's time.
class EmulatorClock {
 public:
  std::int64_t now() const { return systemNow() + _offset.load(); }
  std::int64_t offset() const { return _offset.load(); }
  void set(std::int64_t epochSeconds) { _offset = epochSeconds - systemNow(); }
  void advance(std::int64_t seconds) { _offset += seconds; }
  void reset() { _offset = 0; }

 private:
  static std::int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  std::atomic<std::int64_t> _offset{0};
};

}  // namespace service_emulator
