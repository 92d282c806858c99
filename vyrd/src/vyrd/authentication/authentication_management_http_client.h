// The authentication service's endpoints: one HTTP call each.
#pragma once

#include <string>

#include "vyrd/authentication/authentication_records.h"
#include "vyrd/http/http.h"

namespace vyrd {

class AuthenticationManagementHttpClient {
 public:
  AuthenticationManagementHttpClient(const HTTP& http, std::string baseUrl);
  AuthenticatedClientAppResponse appLogin(const AuthenticateClientAppRequest& request) const;
  AuthenticateUserResponse userLogin(const AuthenticateUserRequest& request) const;
  RefreshUserTokenResponse refreshUserToken(const RefreshUserTokenRequest& request) const;
  LogoutUserResponse logoutUser(const LogoutUserRequest& request, const HttpHeaders& auth) const;

 private:
  const HTTP& http;
  std::string baseUrl;
};

}  // namespace vyrd
