// Requests and answers of the user service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vyrd {

struct UserCreateRequest {
  std::optional<std::string> email;
  std::optional<std::string> username;
  std::optional<std::string> phone;
  std::optional<std::string> password;
  std::optional<std::string> locale;
  bool isValid() const;
};
struct UserCreateResponse {
  std::string userId;
};

struct UserVerifyRequest {
  std::optional<std::string> email;
  std::optional<std::string> secret;  // the code as typed, sent as text
  bool isValid() const;
};
struct UserVerifyResponse {
  std::string message;
  std::string toString() const { return "UserVerifyResponse {\n\tmessage: " + message + "\n}"; }
};

struct UserResendVerificationRequest {
  std::optional<std::string> email;
  bool isValid() const;
};
struct UserResendVerificationResponse {
  std::string message;
};

struct UserResetPasswordRequest {
  std::optional<std::string> email;
  std::optional<std::string> codeAs;  // never set by the application: sent as null
  bool isValid() const;
};
struct UserResetPasswordResponse {
  std::string message;
};

struct UserSetPasswordRequest {
  std::optional<std::string> email;
  std::optional<std::int64_t> secret;  // sent as a JSON integer, so "012345" arrives as 12345
  std::optional<std::string> password;
  bool isValid() const;
};
struct UserSetPasswordResponse {
  std::string message;
};

struct UserChangePasswordRequest {
  std::optional<std::string> userId;
  std::optional<std::string> oldPassword;
  std::optional<std::string> newPassword;
  bool isValid() const;
};
struct UserChangePasswordResponse {
  std::string message;
};

}  // namespace vyrd
