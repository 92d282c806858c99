// Client and user sign-in, token refresh, sign-out and the session kept in the store.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "vyrd/authentication/authentication_management_http_client.h"
#include "vyrd/manager/manager.h"

namespace vyrd {

class AuthenticationManager : public Manager {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // The thirteen store keys that make up a user session.
  static const std::array<const char*, 13> kSessionKeys;

  AuthenticationManager(std::shared_ptr<StringStore> store, const HTTP& http, std::string baseUrl);

  // Signs the app in and stores the app token ("access_token", "client_id", "auth_expires",
  // "auth_time").
  AuthenticatedClientAppResponse authenticateClientApp(const AuthenticateClientAppRequest& request);
  // Signs the user in and stores the session.
  AuthenticatedUserResponse authenticateUser(const AuthenticateUserRequest& request);
  // Exchanges the stored refresh token for new tokens and stores them.
  AuthenticatedUserResponse refreshAuthentication();
  // Signs out at the service; clears the session when it answers "success", else gives none.
  std::optional<LogoutUserResponse> logoutUser(const LogoutUserRequest& request);

  AuthenticationStoreDataResponse getAuthenticationStoreData() const;
  // The access token's expiry has passed (strictly).
  bool isAuthenticationExpired() const;
  // 31 or more whole days since the password sign-in.
  bool isRefreshExpired() const;
  // The session, refreshed when the access token has expired and the refresh is still
  // allowed; none when there is no session or both have expired. Callers that find the
  // access token expired at the same time share one refresh and its outcome.
  std::optional<AuthenticationStoreDataResponse> loginCheck();
  // Deletes the thirteen session keys.
  void clearStore();

  // Replaces the clock of the expiry tests (for tests).
  void setClock(Clock clock) { _clock = std::move(clock); }

 private:
  void _decodeAndStore(const std::string& accessToken, const std::string& idToken,
                       const std::string& refreshToken, const std::optional<std::string>& locale,
                       const std::optional<std::string>& userPoolId);
  // One refresh for every caller that found the access token expired meanwhile.
  void _refreshOnce();
  std::string _sessionEntry(const std::string& key, const char* emptyMessage) const;

  AuthenticationManagementHttpClient client;
  Clock _clock;
  std::mutex _refreshMutex;
  std::shared_future<void> _refreshInFlight;
};

}  // namespace vyrd
