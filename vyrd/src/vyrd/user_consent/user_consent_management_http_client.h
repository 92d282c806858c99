// The user-consent service's endpoints.
#pragma once

#include <string>
#include <vector>

#include "vyrd/http/http.h"
#include "vyrd/user_consent/user_consent_records.h"

namespace vyrd {

class UserConsentManagementHttpClient {
 public:
  UserConsentManagementHttpClient(const HTTP& http, std::string baseUrl);
  std::vector<UserConsents> get(const UserConsentGetRequest& request,
                                const HttpHeaders& auth) const;
  UserConsentCreateResponse create(const UserConsentCreateRequest& request,
                                   const HttpHeaders& auth) const;

 private:
  const HTTP& http;
  std::string baseUrl;
};

}  // namespace vyrd
