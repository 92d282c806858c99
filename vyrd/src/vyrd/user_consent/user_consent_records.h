// Requests and answers of the user-consent service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vyrd {

struct UserConsentGetRequest {
  std::optional<std::string> userId;
  bool isValid() const;
};

struct UserConsents {
  std::string optionId;
  std::string userId;
  std::string status;
};

struct UserConsentData {
  std::optional<std::string> optionId;
  std::int64_t version = 1;
  std::string status;  // "on" or "off"
  bool isValid() const;
};

struct UserConsentCreateRequest {
  std::vector<UserConsentData> data;
  bool isValid() const;
};

struct UserConsent {};
struct UserConsentCreateResponse {};

}  // namespace vyrd
