// The secret service's endpoint.
#pragma once

#include <optional>
#include <string>

#include "vyrd/http/http.h"
#include "vyrd/secret/secret_records.h"

namespace vyrd {

class SecretManagementHttpClient {
 public:
  SecretManagementHttpClient(const HTTP& http, std::string baseUrl);
  // The stored secret's encrypted text (the first member's value, base64-decoded), or none
  // when the request or the reading of the answer fails.
  std::optional<std::string> get(const SecretGetRequest& request, const HttpHeaders& auth) const;

 private:
  const HTTP& http;
  std::string baseUrl;
};

}  // namespace vyrd
