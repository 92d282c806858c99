#include "vyrd/user/user_management_http_client.h"

#include <utility>

#include "vyrd/errors/errors.h"

namespace vyrd {

UserManagementHttpClient::UserManagementHttpClient(const HTTP& http_, std::string baseUrl_)
    : http(http_), baseUrl(std::move(baseUrl_)) {
  if (baseUrl.empty()) {
    throw InvalidParameterException("UserManagementHttpClient", "Missing the baseUrl.");
  }
}

UserCreateResponse UserManagementHttpClient::create(const UserCreateRequest& request) const {
  Json body;
  body["email"] = orNull(request.email);
  body["username"] = orNull(request.username);
  body["phone"] = orNull(request.phone);
  body["password"] = orNull(request.password);
  body["locale"] = orNull(request.locale);
  auto answer = http.post(baseUrl + "/users", body).body;
  for (const char* read :
       {"username", "email", "status", "enabled", "verified", "createdDate", "updatedDate"}) {
    memberText(answer, read);
  }
  return {memberText(answer, "userId")};
}

UserVerifyResponse UserManagementHttpClient::verify(const UserVerifyRequest& request) const {
  Json body;
  body["email"] = orNull(request.email);
  body["secret"] = orNull(request.secret);
  return {memberText(http.post(baseUrl + "/users/verify", body).body, "message")};
}

UserResendVerificationResponse UserManagementHttpClient::resendVerification(
    const UserResendVerificationRequest& request) const {
  Json body;
  body["email"] = orNull(request.email);
  return {memberText(http.post(baseUrl + "/users/resend-verification", body).body, "message")};
}

UserResetPasswordResponse UserManagementHttpClient::resetPassword(
    const UserResetPasswordRequest& request) const {
  Json body;
  body["email"] = orNull(request.email);
  body["codeAs"] = orNull(request.codeAs);
  return {memberText(http.post(baseUrl + "/users/reset-password", body).body, "message")};
}

UserSetPasswordResponse UserManagementHttpClient::setPassword(
    const UserSetPasswordRequest& request) const {
  Json body;
  body["password"] = orNull(request.password);
  body["secret"] = request.secret ? Json(*request.secret) : Json(nullptr);
  body["email"] = orNull(request.email);
  return {memberText(http.post(baseUrl + "/users/set-password", body).body, "message")};
}

UserChangePasswordResponse UserManagementHttpClient::changePassword(
    const UserChangePasswordRequest& request, const HttpHeaders& auth) const {
  Json body;
  body["userId"] = orNull(request.userId);
  body["oldPassword"] = orNull(request.oldPassword);
  body["newPassword"] = orNull(request.newPassword);
  auto url =
      UrlBuilder(baseUrl).text("/users/").param("userId", *request.userId).text("/change-password");
  return {memberText(http.post(url.build(), body, auth).body, "message")};
}

}  // namespace vyrd
