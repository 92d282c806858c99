// The consents a user has given, and recording new ones.
#pragma once

#include <vector>

#include "vyrd/manager/manager.h"
#include "vyrd/user_consent/user_consent_management_http_client.h"

namespace vyrd {

class UserConsentManger : public Manager {
 public:
  UserConsentManger(std::shared_ptr<StringStore> store, const HTTP& http, std::string baseUrl);
  std::vector<UserConsents> get(const UserConsentGetRequest& request) const;
  UserConsentCreateResponse create(const UserConsentCreateRequest& request) const;

 private:
  UserConsentManagementHttpClient client;
};

}  // namespace vyrd
