#include "vyrd/user_consent/user_consent_manger.h"

#include "vyrd/request/request.h"
#include "vyrd/utils/json_text.h"

namespace vyrd {

bool UserConsentGetRequest::isValid() const {
  failIf(absentOrEmpty(userId), "UserConsentGetRequest", "missing userId");
  return true;
}

bool UserConsentData::isValid() const {
  failIf(absentOrEmpty(optionId), "UserConsentData", "optionID missing");
  return true;
}

bool UserConsentCreateRequest::isValid() const {
  failIf(data.empty(), "UserConsentCreateRequest", "data cannot be empty");
  for (const auto& d : data) d.isValid();
  return true;
}

UserConsentManger::UserConsentManger(std::shared_ptr<StringStore> store, const HTTP& http,
                                     std::string baseUrl)
    : Manager(std::move(store), http, "UserConsentManger"), client(http, std::move(baseUrl)) {}

std::vector<UserConsents> UserConsentManger::get(const UserConsentGetRequest& request) const {
  request.isValid();
  return client.get(request, addAuthToClient());
}

UserConsentCreateResponse UserConsentManger::create(const UserConsentCreateRequest& request) const {
  request.isValid();
  return client.create(request, addAuthToClient());
}

}  // namespace vyrd
