#include "vyrd/profile/profile_manager.h"

#include "vyrd/request/request.h"

namespace vyrd {

namespace {
bool emptyProfile(const ProfileMap& profile) {
  return !profile.is_object() || profile.empty();
}
}  // namespace

bool ProfileCreateRequest::isValid() const {
  failIf(emptyProfile(profile), "ProfileCreateRequest", "profile cannot be empty");
  return true;
}

bool ProfileGetRequest::isValid() const {
  failIf(absentOrEmpty(userId), "ProfileGetRequest", "missing userId");
  failIf(keys.empty(), "ProfileGetRequest", "profile cannot be empty");
  return true;
}

bool ProfileUpdateRequest::isValid() const {
  failIf(absentOrEmpty(userId), "ProfileUpdateRequest", "missing userId");
  failIf(emptyProfile(profile), "ProfileUpdateRequest", "profile cannot be empty");
  return true;
}

std::string ProfileCreateResponse::toString() const {
  return "ProfileCreateResponse\n\t userId: " + userId + " \n\t updatedDate: " + updatedDate +
         " \n\t createddDate: " + createdDate + " \n";
}

std::string ProfileGetResponse::toString() const {
  return "ProfileGetResponse\n\t userId: " + userId + " \n\t profileType: " + profileType +
         " \n\t createdDate: " + createdDate + " \n\t updatedDate: " + updatedDate +
         " \n\t profile: " + profile.dump() + " \n";
}

ProfileManager::ProfileManager(std::shared_ptr<StringStore> store, const HTTP& http,
                               std::string baseUrl)
    : Manager(std::move(store), http, "ProfileManager"), client(http, std::move(baseUrl)) {}

ProfileCreateResponse ProfileManager::create(const ProfileCreateRequest& request) const {
  request.isValid();
  return client.create(request, addAuthToClient());
}

ProfileGetResponse ProfileManager::get(const ProfileGetRequest& request) const {
  request.isValid();
  return client.get(request, addAuthToClient());
}

ProfileUpdateResponse ProfileManager::update(const ProfileUpdateRequest& request) const {
  request.isValid();
  return client.update(request, addAuthToClient());
}

}  // namespace vyrd
