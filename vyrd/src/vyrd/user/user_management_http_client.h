// The user service's endpoints.
#pragma once

#include <string>

#include "vyrd/http/http.h"
#include "vyrd/user/user_records.h"

namespace vyrd {

class UserManagementHttpClient {
 public:
  // Throws InvalidParameterException for an empty base URL.
  UserManagementHttpClient(const HTTP& http, std::string baseUrl);
  UserCreateResponse create(const UserCreateRequest& request) const;
  UserVerifyResponse verify(const UserVerifyRequest& request) const;
  UserResendVerificationResponse resendVerification(
      const UserResendVerificationRequest& request) const;
  UserResetPasswordResponse resetPassword(const UserResetPasswordRequest& request) const;
  UserSetPasswordResponse setPassword(const UserSetPasswordRequest& request) const;
  UserChangePasswordResponse changePassword(const UserChangePasswordRequest& request,
                                            const HttpHeaders& auth) const;

 private:
  const HTTP& http;
  std::string baseUrl;
};

}  // namespace vyrd
