#include "vyrd/authentication/authentication_records.h"

#include "vyrd/request/request.h"
#include "vyrd/utils/json_text.h"

namespace vyrd {

bool AuthenticateClientAppRequest::isValid() const {
  failIf(!clientId, "AuthenticateClientAppRequest", "missing client id");
  failIf(!clientSecret, "AuthenticateClientAppRequest", "missing client secret");
  return true;
}

bool AuthenticateUserRequest::isValid() const {
  failIf(absentOrEmpty(password), "AuthenticateUserRequest", "missing password");
  failIf(absentOrEmpty(email), "AuthenticateUserRequest", "missing email");
  return true;
}

bool LogoutUserRequest::isValid() const {
  failIf(absentOrEmpty(email), "LogoutUserRequest", "missing email");
  return true;
}

std::string AuthenticationStoreDataResponse::toString() const {
  auto show = [](const std::optional<std::string>& v) { return v ? *v : std::string("null"); };
  std::string text = "AuthenticationStoreDataResponse {";
  const std::pair<const char*, std::string> fields[] = {
      {"userId", show(userId)},
      {"phoneNumber", show(phoneNumber)},
      {"iss", show(iss)},
      {"email", email},
      {"emailVerified", show(emailVerified)},
      {"username", show(username)},
      {"authTime", show(authTime)},
      {"authExpires", show(authExpires)},
      {"userPoolId", show(userPoolId)},
      {"locale", show(locale)},
  };
  for (const auto& [name, value] : fields) text += std::string("\n\t ") + name + ": " + value;
  return text + "\n}";
}

}  // namespace vyrd
