// Registration, e-mail verification, password reset and change.
#pragma once

#include "vyrd/manager/manager.h"
#include "vyrd/user/user_management_http_client.h"

namespace vyrd {

class UserManager : public Manager {
 public:
  UserManager(std::shared_ptr<StringStore> store, const HTTP& http, std::string baseUrl);
  UserCreateResponse create(const UserCreateRequest& request) const;
  UserVerifyResponse verify(const UserVerifyRequest& request) const;
  UserResendVerificationResponse resendVerification(
      const UserResendVerificationRequest& request) const;
  UserResetPasswordResponse resetPassword(const UserResetPasswordRequest& request) const;
  UserSetPasswordResponse setPassword(const UserSetPasswordRequest& request) const;
  // Needs the session's access token.
  UserChangePasswordResponse changePassword(const UserChangePasswordRequest& request) const;

 private:
  UserManagementHttpClient client;
};

}  // namespace vyrd
