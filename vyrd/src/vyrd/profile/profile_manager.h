// The user's profile record: create, read, update.
#pragma once

#include "vyrd/manager/manager.h"
#include "vyrd/profile/profile_management_http_client.h"

namespace vyrd {

class ProfileManager : public Manager {
 public:
  ProfileManager(std::shared_ptr<StringStore> store, const HTTP& http, std::string baseUrl);
  ProfileCreateResponse create(const ProfileCreateRequest& request) const;
  ProfileGetResponse get(const ProfileGetRequest& request) const;
  ProfileUpdateResponse update(const ProfileUpdateRequest& request) const;

 private:
  ProfileManagementHttpClient client;
};

}  // namespace vyrd
