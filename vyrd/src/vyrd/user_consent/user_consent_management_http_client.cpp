#include "vyrd/user_consent/user_consent_management_http_client.h"

#include <utility>

#include "vyrd/errors/errors.h"

namespace vyrd {

UserConsentManagementHttpClient::UserConsentManagementHttpClient(const HTTP& http_,
                                                                 std::string baseUrl_)
    : http(http_), baseUrl(std::move(baseUrl_)) {}

std::vector<UserConsents> UserConsentManagementHttpClient::get(const UserConsentGetRequest& request,
                                                               const HttpHeaders& auth) const {
  auto url = UrlBuilder(baseUrl).text("/consents/users/").param("userId", *request.userId).build();
  auto answer = http.get(url, auth).body;
  std::vector<UserConsents> consents;
  for (const Json& element : requireArray(answer, "list", "UserConsents")) {
    if (!element.is_object()) throw MalformedAnswerError("UserConsents: element is no object");
    auto version = element.find("version");
    if (version != element.end() && !version->is_null() && !version->is_number_integer()) {
      throw MalformedAnswerError("UserConsents: member \"version\" is not an integer");
    }
    for (const char* read : {"consentId", "updatedDate", "createdDate"}) memberText(element, read);
    consents.push_back({memberText(element, "optionId"), memberText(element, "userId"),
                        memberText(element, "status")});
  }
  return consents;
}

UserConsentCreateResponse UserConsentManagementHttpClient::create(
    const UserConsentCreateRequest& request, const HttpHeaders& auth) const {
  Json entries = Json::array();
  for (const auto& d : request.data) {
    Json entry;
    entry["optionId"] = orNull(d.optionId);
    entry["version"] = d.version;
    entry["status"] = d.status;
    entries.push_back(std::move(entry));
  }
  Json body;
  body["consentUser"] = std::move(entries);
  auto answer = http.post(baseUrl + "/consents", body, auth).body;
  for (const Json& element : requireArray(answer, "list", "UserConsent")) {
    if (!element.is_object()) throw MalformedAnswerError("UserConsent: element is no object");
    for (const char* read : {"optionId", "consentId", "updatedDate", "createdDate"}) {
      memberText(element, read);
    }
  }
  return {};
}

}  // namespace vyrd
