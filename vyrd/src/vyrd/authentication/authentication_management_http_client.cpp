#include "vyrd/authentication/authentication_management_http_client.h"

#include <utility>

namespace vyrd {

AuthenticationManagementHttpClient::AuthenticationManagementHttpClient(const HTTP& http_,
                                                                       std::string baseUrl_)
    : http(http_), baseUrl(std::move(baseUrl_)) {}

AuthenticatedClientAppResponse AuthenticationManagementHttpClient::appLogin(
    const AuthenticateClientAppRequest& request) const {
  Json body;
  body["clientId"] = orNull(request.clientId);
  body["clientSecret"] = orNull(request.clientSecret);
  auto answer = http.post(baseUrl + "/app-login", body).body;
  memberText(answer, "expiresIn");
  memberText(answer, "tokenType");
  return {memberText(answer, "accessToken")};
}

AuthenticateUserResponse AuthenticationManagementHttpClient::userLogin(
    const AuthenticateUserRequest& request) const {
  Json body;
  body["email"] = orNull(request.email);
  body["password"] = orNull(request.password);
  auto answer = http.post(baseUrl + "/user-login", body).body;
  return {memberText(answer, "accessToken"), memberText(answer, "refreshToken"),
          memberText(answer, "idToken"), memberText(answer, "userPoolId"),
          memberText(answer, "locale")};
}

RefreshUserTokenResponse AuthenticationManagementHttpClient::refreshUserToken(
    const RefreshUserTokenRequest& request) const {
  Json body;
  body["refreshToken"] = orNull(request.refreshToken);
  body["email"] = orNull(request.email);
  auto answer = http.post(baseUrl + "/refresh-user-token", body).body;
  return {memberText(answer, "accessToken"), memberText(answer, "refreshToken"),
          memberText(answer, "idToken")};
}

LogoutUserResponse AuthenticationManagementHttpClient::logoutUser(const LogoutUserRequest& request,
                                                                  const HttpHeaders& auth) const {
  Json body;
  body["email"] = orNull(request.email);
  auto answer = http.post(baseUrl + "/user-logout", body, auth).body;
  return {memberText(answer, "message")};
}

}  // namespace vyrd
