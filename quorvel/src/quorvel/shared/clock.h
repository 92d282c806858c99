#pragma once

#include <chrono>
#include <cstdint>

namespace quorvel {

// Whole seconds since the Unix epoch: the time stamps of saved records.
inline std::int64_t unixSecondsNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace quorvel
