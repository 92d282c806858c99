// Requests and answers of the authentication service, and the stored session snapshot.
#pragma once

#include <optional>
#include <string>

namespace vyrd {

struct AuthenticateClientAppRequest {
  std::optional<std::string> clientId;
  std::optional<std::string> clientSecret;
  bool isValid() const;
};

struct AuthenticatedClientAppResponse {
  std::string accessToken;
};

struct AuthenticateUserRequest {
  std::optional<std::string> email;
  std::optional<std::string> password;
  bool isValid() const;
};

struct AuthenticateUserResponse {
  std::string accessToken;
  std::string refreshToken;
  std::string idToken;
  std::string userPoolId;
  std::string locale;
};

// Result of a user sign-in or refresh.
struct AuthenticatedUserResponse {
  std::string accessToken;
  std::string userId;  // claim "sub" of the access token
};

struct RefreshUserTokenRequest {
  std::optional<std::string> refreshToken;
  std::optional<std::string> email;
  bool isValid() const { return true; }
};

struct RefreshUserTokenResponse {
  std::string accessToken;
  std::string refreshToken;
  std::string idToken;
};

struct LogoutUserRequest {
  std::optional<std::string> email;
  bool isValid() const;
};

struct LogoutUserResponse {
  std::string message;
};

// The session as the store holds it; absent keys stay unset, but email reads "null".
struct AuthenticationStoreDataResponse {
  std::optional<std::string> accessToken;
  std::optional<std::string> refreshToken;
  std::optional<std::string> idToken;
  std::optional<std::string> userId;
  std::optional<std::string> phoneNumber;
  std::optional<std::string> iss;
  std::string email = "null";
  std::optional<std::string> emailVerified;
  std::optional<std::string> username;
  std::optional<std::string> authTime;
  std::optional<std::string> authExpires;
  std::optional<std::string> userPoolId;
  std::optional<std::string> locale;
  // Diagnostics: the claim fields only, never the tokens.
  std::string toString() const;
};

}  // namespace vyrd
