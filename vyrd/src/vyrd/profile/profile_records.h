// Requests and answers of the profile service.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vyrd/utils/json_text.h"

namespace vyrd {

// Profile entries: a JSON object that keeps the caller's member order.
using ProfileMap = Json;

struct ProfileCreateRequest {
  std::optional<std::string> type;  // sent as "developer" whatever it holds
  ProfileMap profile = Json::object();
  std::optional<std::string> userId;
  bool isValid() const;
};
struct ProfileCreateResponse {
  std::string userId;  // the answer's "id"
  std::string updatedDate;
  std::string createdDate;
  std::string toString() const;
};

struct ProfileGetRequest {
  std::optional<std::string> userId;
  std::vector<std::string> keys;  // the profile entries to read
  bool isValid() const;
};
struct ProfileGetResponse {
  std::string createdDate;
  std::string updatedDate;
  std::string userId;
  std::string profileType;
  // For each requested key in request order, the answer's top-level member (null when absent).
  ProfileMap profile = Json::object();
  std::string toString() const;
};

struct ProfileUpdateRequest {
  std::optional<std::string> userId;
  std::optional<std::string> type;
  ProfileMap profile = Json::object();
  bool isValid() const;
};
struct ProfileUpdateResponse {
  std::string message;
  std::string toString() const { return "ProfileUpdateResponse\n\t message: " + message + " \n"; }
};

}  // namespace vyrd
