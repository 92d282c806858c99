#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <string>

namespace service_emulator {

// Test faults for the service endpoints (never for the /_emulator/ controls). Calls are
// counted from the moment the switches are set; `pathContains` narrows which calls count.
class FaultSwitches {
 public:
  struct Decision {
    int status = 0;              // non-zero: answer with this error status instead
    std::int64_t delayMs = 0;    // wait before answering
    bool dropAnswer = false;     // handle the call, then close the connection without an answer
    std::int64_t trickleMs = 0;  // non-zero: send the answer's body one byte per this wait
  };

  Decision onServiceCall(const std::string& path);
  bool malformedRecord() const;
  bool repeatingNext() const;

  // Merges the given members; throws std::invalid_argument on an unknown member or bad value.
  void update(const nlohmann::json& switches);
  void clear();
  nlohmann::json toJson() const;

 private:
  struct Values {
    std::int64_t unauthorizedOnCall = 0;
    std::int64_t dropAnswerOnCall = 0;
    int serverErrorStatus = 0;
    std::int64_t serverErrorCount = 0;
    bool malformedRecord = false;
    bool repeatingNext = false;
    std::int64_t slowMs = 0;
    std::int64_t trickleMs = 0;
    std::string pathContains;
  };
  mutable std::mutex _mutex;
  Values _v;
  std::int64_t _calls = 0;
};

}  // namespace service_emulator
