#include "vyrd/user/user_manager.h"

#include "vyrd/request/request.h"
#include "vyrd/utils/json_text.h"

namespace vyrd {

bool UserCreateRequest::isValid() const {
  failIf(absentOrEmpty(email), "UserCreateRequest", "email is missing");
  failIf(absentOrEmpty(username), "UserCreateRequest", "username is missing");
  failIf(absentOrEmpty(password), "UserCreateRequest", "password is missing");
  return true;
}

bool UserVerifyRequest::isValid() const {
  failIf(absentOrEmpty(email), "UserVerifyRequest", "missing email");
  failIf(absentOrEmpty(secret), "UserVerifyRequest", "missing secret");
  return true;
}

bool UserResendVerificationRequest::isValid() const {
  failIf(absentOrEmpty(email), "UserResendVerificationRequest", "missing email");
  return true;
}

bool UserResetPasswordRequest::isValid() const {
  failIf(absentOrEmpty(email), "UserResetPasswordRequest", "missing email");
  return true;
}

bool UserSetPasswordRequest::isValid() const {
  failIf(absentOrEmpty(email), "UserSetPasswordRequest", "missing email");
  failIf(absentOrEmpty(password), "UserSetPasswordRequest", "missing password");
  return true;
}

bool UserChangePasswordRequest::isValid() const {
  failIf(absentOrEmpty(userId), "UserChangePasswordRequest", "missing userId");
  failIf(absentOrEmpty(newPassword), "UserChangePasswordRequest", "missing newPassword");
  failIf(absentOrEmpty(oldPassword), "UserChangePasswordRequest", "missing oldPassword");
  return true;
}

UserManager::UserManager(std::shared_ptr<StringStore> store, const HTTP& http, std::string baseUrl)
    : Manager(std::move(store), http, "UserManager"), client(http, std::move(baseUrl)) {}

UserCreateResponse UserManager::create(const UserCreateRequest& request) const {
  request.isValid();
  return client.create(request);
}

UserVerifyResponse UserManager::verify(const UserVerifyRequest& request) const {
  request.isValid();
  return client.verify(request);
}

UserResendVerificationResponse UserManager::resendVerification(
    const UserResendVerificationRequest& request) const {
  request.isValid();
  return client.resendVerification(request);
}

UserResetPasswordResponse UserManager::resetPassword(
    const UserResetPasswordRequest& request) const {
  request.isValid();
  return client.resetPassword(request);
}

UserSetPasswordResponse UserManager::setPassword(const UserSetPasswordRequest& request) const {
  request.isValid();
  return client.setPassword(request);
}

UserChangePasswordResponse UserManager::changePassword(
    const UserChangePasswordRequest& request) const {
  request.isValid();
  return client.changePassword(request, addAuthToClient());
}

}  // namespace vyrd
