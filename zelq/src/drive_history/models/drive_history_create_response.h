// The drive-history service's answer to a create request.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zelq {

struct DriveHistoryCreateResponse {
  // The id the service gave the new record; absent when the answer carries none.
  std::optional<std::string> historyId;

  // Reads "historyId" as text (a number is taken as its decimal text); absent or null gives no
  // id. "createdDate" and "updatedDate" are not used. Anything but an object (an empty answer
  // included) gives a response without values.
  static DriveHistoryCreateResponse fromJson(const nlohmann::json& json) {
    DriveHistoryCreateResponse response;
    if (!json.is_object()) return response;
    const auto found = json.find("historyId");
    if (found == json.end() || found->is_null()) return response;
    response.historyId = found->is_string() ? found->get<std::string>() : found->dump();
    return response;
  }
};

}  // namespace zelq
