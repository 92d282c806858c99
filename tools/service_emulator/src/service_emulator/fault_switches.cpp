#include "service_emulator/fault_switches.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace service_emulator {

FaultSwitches::Decision FaultSwitches::onServiceCall(const std::string& path) {
  std::lock_guard lock(_mutex);
  Decision decision;
  if (!_v.pathContains.empty() && path.find(_v.pathContains) == std::string::npos) {
    return decision;
  }
  ++_calls;
  decision.delayMs = _v.slowMs;
  decision.dropAnswer = _v.dropAnswerOnCall > 0 && _calls == _v.dropAnswerOnCall;
  decision.trickleMs = _v.trickleMs;
  if (_v.unauthorizedOnCall > 0 && _calls == _v.unauthorizedOnCall) {
    decision.status = 401;
  } else if (_v.serverErrorCount > 0) {
    --_v.serverErrorCount;
    decision.status = _v.serverErrorStatus;
  }
  return decision;
}

bool FaultSwitches::malformedRecord() const {
  std::lock_guard lock(_mutex);
  return _v.malformedRecord;
}

bool FaultSwitches::repeatingNext() const {
  std::lock_guard lock(_mutex);
  return _v.repeatingNext;
}

void FaultSwitches::update(const nlohmann::json& switches) {
  if (!switches.is_object()) {
    throw std::invalid_argument("fault switches must be a JSON object");
  }
  auto integer = [](const nlohmann::json& v, const char* name, std::int64_t min, std::int64_t max) {
    if (!v.is_number_integer() || v.get<std::int64_t>() < min || v.get<std::int64_t>() > max) {
      throw std::invalid_argument(std::string(name) + " must be an integer from " +
                                  std::to_string(min) + " to " + std::to_string(max));
    }
    return v.get<std::int64_t>();
  };
  auto boolean = [](const nlohmann::json& v, const char* name) {
    if (!v.is_boolean()) {
      throw std::invalid_argument(std::string(name) + " must be true or false");
    }
    return v.get<bool>();
  };
  std::lock_guard lock(_mutex);
  // Validate everything before changing anything.
  Values next = _v;
  for (const auto& [key, value] : switches.items()) {
    if (key == "unauthorizedOnCall") {
      next.unauthorizedOnCall = integer(value, "unauthorizedOnCall", 0, 1'000'000);
    } else if (key == "dropAnswerOnCall") {
      next.dropAnswerOnCall = integer(value, "dropAnswerOnCall", 0, 1'000'000);
    } else if (key == "serverErrorStatus") {
      // Any server error, or a refusal a working service gives for a passing reason (timeout,
      // conflict, too many requests) or for the body (400, 413, 422). Not 401 or 404: those
      // say something about the session or the record, which their own switches and routes do.
      const std::int64_t status = integer(value, "serverErrorStatus", 400, 599);
      static constexpr std::int64_t kRefusals[] = {400, 403, 408, 409, 413, 422, 425, 429};
      if (status < 500 &&
          std::find(std::begin(kRefusals), std::end(kRefusals), status) == std::end(kRefusals)) {
        throw std::invalid_argument(
            "serverErrorStatus must be 500 to 599 or one of 400, 403, 408, 409, 413, 422, 425, "
            "429");
      }
      next.serverErrorStatus = static_cast<int>(status);
    } else if (key == "serverErrorCount") {
      next.serverErrorCount = integer(value, "serverErrorCount", 0, 1'000'000);
    } else if (key == "malformedRecord") {
      next.malformedRecord = boolean(value, "malformedRecord");
    } else if (key == "repeatingNext") {
      next.repeatingNext = boolean(value, "repeatingNext");
    } else if (key == "slowMs") {
      next.slowMs = integer(value, "slowMs", 0, 600'000);
    } else if (key == "trickleMs") {
      next.trickleMs = integer(value, "trickleMs", 0, 60'000);
    } else if (key == "pathContains") {
      if (!value.is_string()) {
        throw std::invalid_argument("pathContains must be a text");
      }
      next.pathContains = value.get<std::string>();
    } else {
      throw std::invalid_argument("unknown fault switch: " + key);
    }
  }
  if (next.serverErrorCount > 0 && next.serverErrorStatus == 0) {
    next.serverErrorStatus = 500;
  }
  _v = next;
  _calls = 0;
}

void FaultSwitches::clear() {
  std::lock_guard lock(_mutex);
  _v = Values{};
  _calls = 0;
}

nlohmann::json FaultSwitches::toJson() const {
  std::lock_guard lock(_mutex);
  return {{"unauthorizedOnCall", _v.unauthorizedOnCall},
          {"dropAnswerOnCall", _v.dropAnswerOnCall},
          {"serverErrorStatus", _v.serverErrorStatus},
          {"serverErrorCount", _v.serverErrorCount},
          {"malformedRecord", _v.malformedRecord},
          {"repeatingNext", _v.repeatingNext},
          {"slowMs", _v.slowMs},
          {"trickleMs", _v.trickleMs},
          {"pathContains", _v.pathContains},
          {"calls", _calls}};
}

}  // namespace service_emulator
