#include "vyrd/profile/profile_management_http_client.h"

#include <utility>

namespace vyrd {

ProfileManagementHttpClient::ProfileManagementHttpClient(const HTTP& http_, std::string baseUrl_)
    : http(http_), baseUrl(std::move(baseUrl_)) {}

ProfileCreateResponse ProfileManagementHttpClient::create(const ProfileCreateRequest& request,
                                                          const HttpHeaders& auth) const {
  Json body;
  body["type"] = "developer";
  body["profile"] = request.profile;
  body["userId"] = orNull(request.userId);
  auto answer = http.post(baseUrl + "/profiles", body, auth).body;
  return {memberText(answer, "id"), memberText(answer, "updatedDate"),
          memberText(answer, "createdDate")};
}

ProfileGetResponse ProfileManagementHttpClient::get(const ProfileGetRequest& request,
                                                    const HttpHeaders& auth) const {
  auto url = UrlBuilder(baseUrl).text("/profiles/").param("userId", *request.userId).build();
  auto answer = http.get(url, auth).body;
  memberText(answer, "image");
  ProfileGetResponse response;
  response.userId = memberText(answer, "userId");
  response.createdDate = memberText(answer, "createdDate");
  response.updatedDate = memberText(answer, "updatedDate");
  response.profileType = memberText(answer, "type");
  for (const auto& key : request.keys) {
    auto it = answer.find(key);
    response.profile[key] = it == answer.end() ? Json(nullptr) : *it;
  }
  return response;
}

ProfileUpdateResponse ProfileManagementHttpClient::update(const ProfileUpdateRequest& request,
                                                          const HttpHeaders& auth) const {
  Json body;
  body["type"] = orNull(request.type);
  body["profile"] = request.profile;
  auto url = UrlBuilder(baseUrl).text("/profiles/").param("userId", *request.userId).build();
  return {memberText(http.put(url, body, auth).body, "message")};
}

}  // namespace vyrd
