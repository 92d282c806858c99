// The drive-history service's answer to a create request.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zelq {

struct DriveHistoryCreateResponse {
  // The id the service gave the new record; absent when the answer carries none.
  std::optional<std::string> historyId;
  // The service's modification time of the stored record (seconds since the epoch), when the
  // answer gives it as an integer: the version a later local edit is based on.
  std::optional<std::int64_t> updatedDate = std::nullopt;
  // The service's creation time of the record, when the answer gives it as an integer.
  std::optional<std::int64_t> createdDate = std::nullopt;
  // True when the service stored nothing because the create repeated an earlier one with the
  // same "clientRecordId": the answer names that earlier record, whose content may differ from
  // what this request carried (and which may have been changed or deleted since).
  bool repeated = false;

  // Reads "historyId" as text (a number is taken as its decimal text); absent or null gives no
  // id. "updatedDate" and "createdDate" are taken when they are integers of 64 signed bits,
  // "repeated" when it is true. Anything but an object (an empty answer included) gives a response
  // without values.
  static DriveHistoryCreateResponse fromJson(const nlohmann::json& json) {
    DriveHistoryCreateResponse response;
    if (!json.is_object()) return response;
    response.updatedDate = integerTime(json, "updatedDate");
    response.createdDate = integerTime(json, "createdDate");
    if (const auto repeat = json.find("repeated"); repeat != json.end() && repeat->is_boolean()) {
      response.repeated = repeat->get<bool>();
    }
    const auto found = json.find("historyId");
    if (found == json.end() || found->is_null()) return response;
    response.historyId = found->is_string() ? found->get<std::string>() : found->dump();
    return response;
  }

 private:
  // A JSON integer that fits 64 signed bits; a larger unsigned one would wrap round to a
  // negative time.
  static std::optional<std::int64_t> integerTime(const nlohmann::json& json, const char* key) {
    const auto time = json.find(key);
    if (time == json.end() || !time->is_number_integer()) return std::nullopt;
    if (time->is_number_unsigned() &&
        time->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return time->get<std::int64_t>();
  }
};

}  // namespace zelq
