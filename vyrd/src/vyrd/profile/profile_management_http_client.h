// The profile service's endpoints.
#pragma once

#include <string>

#include "vyrd/http/http.h"
#include "vyrd/profile/profile_records.h"

namespace vyrd {

class ProfileManagementHttpClient {
 public:
  ProfileManagementHttpClient(const HTTP& http, std::string baseUrl);
  ProfileCreateResponse create(const ProfileCreateRequest& request, const HttpHeaders& auth) const;
  ProfileGetResponse get(const ProfileGetRequest& request, const HttpHeaders& auth) const;
  ProfileUpdateResponse update(const ProfileUpdateRequest& request, const HttpHeaders& auth) const;

 private:
  const HTTP& http;
  std::string baseUrl;
};

}  // namespace vyrd
