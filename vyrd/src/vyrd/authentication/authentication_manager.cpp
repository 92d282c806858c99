#include "vyrd/authentication/authentication_manager.h"

#include <charconv>
#include <stdexcept>

#include "vyrd/errors/errors.h"
#include "vyrd/utils/jwt.h"

namespace vyrd {

namespace {
constexpr const char* kNoAuthData =
    "This function can only run if a active instance of VYRD has authenticated already and the "
    "store has the authentication data.";
constexpr const char* kNoAuthDataExpiry =
    "This function can only run if a active instance of VYRD has authenticated already and the "
    "store has has the authentication data.";

std::string claim(const Json& claims, const char* name) {
  return memberText(claims, name);
}

std::int64_t parseSeconds(const std::string& text, const char* key) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error(std::string("AuthenticationManager: \"") + key +
                             "\" is not a whole number of seconds");
  }
  return value;
}
}  // namespace

const std::array<const char*, 13> AuthenticationManager::kSessionKeys = {
    "access_token", "refresh_token",  "id_token",    "phone_number", "iss",
    "email",        "email_verified", "username",    "auth_time",    "auth_expires",
    "user_id",      "locale",         "user_pool_id"};

AuthenticationManager::AuthenticationManager(std::shared_ptr<StringStore> store, const HTTP& http,
                                             std::string baseUrl)
    : Manager(std::move(store), http, "AuthenticationManager"),
      client(http, std::move(baseUrl)),
      _clock([] { return std::chrono::system_clock::now(); }) {}

AuthenticatedClientAppResponse AuthenticationManager::authenticateClientApp(
    const AuthenticateClientAppRequest& request) {
  request.isValid();
  auto answer = client.appLogin(request);
  Json claims = jwtClaims(answer.accessToken);
  store->add("access_token", answer.accessToken);
  store->add("client_id", claim(claims, "sub"));
  store->add("auth_expires", claim(claims, "exp"));
  store->add("auth_time", claim(claims, "auth_time"));
  return answer;
}

void AuthenticationManager::_decodeAndStore(const std::string& accessToken,
                                            const std::string& idToken,
                                            const std::string& refreshToken,
                                            const std::optional<std::string>& locale,
                                            const std::optional<std::string>& userPoolId) {
  Json access = jwtClaims(accessToken);
  Json id = jwtClaims(idToken);
  store->add("access_token", accessToken);
  store->add("refresh_token", refreshToken);
  store->add("id_token", idToken);
  store->add("phone_number", claim(id, "phone_number"));
  store->add("iss", claim(id, "iss"));
  store->add("email", claim(id, "email"));
  store->add("email_verified", claim(id, "email_verified"));
  store->add("username", claim(access, "username"));
  store->add("auth_time", claim(access, "auth_time"));
  store->add("auth_expires", claim(access, "exp"));
  store->add("user_id", claim(access, "sub"));
  if (locale) store->add("locale", *locale);
  if (userPoolId) store->add("user_pool_id", *userPoolId);
}

AuthenticatedUserResponse AuthenticationManager::authenticateUser(
    const AuthenticateUserRequest& request) {
  request.isValid();
  auto answer = client.userLogin(request);
  _decodeAndStore(answer.accessToken, answer.idToken, answer.refreshToken, answer.locale,
                  answer.userPoolId);
  return {answer.accessToken, claim(jwtClaims(answer.accessToken), "sub")};
}

std::string AuthenticationManager::_sessionEntry(const std::string& key,
                                                 const char* emptyMessage) const {
  std::string value = requiredEntry(key);
  if (value.empty()) throw OperationException("AuthenticationManager", emptyMessage);
  return value;
}

AuthenticatedUserResponse AuthenticationManager::refreshAuthentication() {
  std::string refreshToken = _sessionEntry("refresh_token", kNoAuthData);
  std::string email = _sessionEntry("email", kNoAuthData);
  auto answer = client.refreshUserToken({refreshToken, email});
  _decodeAndStore(answer.accessToken, answer.idToken, answer.refreshToken, std::nullopt,
                  std::nullopt);
  return {answer.accessToken, claim(jwtClaims(answer.accessToken), "sub")};
}

std::optional<LogoutUserResponse> AuthenticationManager::logoutUser(
    const LogoutUserRequest& request) {
  request.isValid();
  auto answer = client.logoutUser(request, addAuthToClient());
  if (answer.message != "success") return std::nullopt;
  clearStore();
  return answer;
}

AuthenticationStoreDataResponse AuthenticationManager::getAuthenticationStoreData() const {
  AuthenticationStoreDataResponse s;
  s.accessToken = store->get("access_token");
  s.refreshToken = store->get("refresh_token");
  s.idToken = store->get("id_token");
  s.userId = store->get("user_id");
  s.phoneNumber = store->get("phone_number");
  s.iss = store->get("iss");
  s.email = store->get("email").value_or("null");
  s.emailVerified = store->get("email_verified");
  s.username = store->get("username");
  s.authTime = store->get("auth_time");
  s.authExpires = store->get("auth_expires");
  s.userPoolId = store->get("user_pool_id");
  s.locale = store->get("locale");
  return s;
}

bool AuthenticationManager::isAuthenticationExpired() const {
  auto expires = parseSeconds(_sessionEntry("auth_expires", kNoAuthDataExpiry), "auth_expires");
  // Compared in whole seconds: the clock's own unit cannot hold a time stamped by a service clock
  // far ahead.
  const auto sinceEpoch = _clock().time_since_epoch();
  const auto now = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  return expires < now.count() || (expires == now.count() && sinceEpoch > now);
}

bool AuthenticationManager::isRefreshExpired() const {
  auto authTime = parseSeconds(_sessionEntry("auth_time", kNoAuthDataExpiry), "auth_time");
  const auto sinceEpoch =
      std::chrono::duration_cast<std::chrono::microseconds>(_clock().time_since_epoch()).count();
  // A sign-in stamped beyond this clock's range (a service clock far ahead) is not 31 days old.
  if (authTime > sinceEpoch / 1'000'000) return false;
  const std::int64_t elapsed = sinceEpoch - authTime * 1'000'000;
  return elapsed / 86'400'000'000LL >= 31;
}

void AuthenticationManager::_refreshOnce() {
  std::unique_lock lock(_refreshMutex);
  if (_refreshInFlight.valid()) {
    auto shared = _refreshInFlight;
    lock.unlock();
    shared.get();  // the running refresh's outcome, its error included
    return;
  }
  // A refresh that finished after this caller read the session already renewed it.
  if (!isAuthenticationExpired()) return;
  std::promise<void> done;
  _refreshInFlight = done.get_future().share();
  lock.unlock();
  std::exception_ptr failure;
  try {
    refreshAuthentication();
    done.set_value();
  } catch (...) {
    failure = std::current_exception();
    done.set_exception(failure);
  }
  lock.lock();
  _refreshInFlight = {};
  lock.unlock();
  if (failure) std::rethrow_exception(failure);
}

std::optional<AuthenticationStoreDataResponse> AuthenticationManager::loginCheck() {
  auto session = getAuthenticationStoreData();
  if (!session.accessToken && !session.refreshToken) return std::nullopt;
  bool accessExpired = isAuthenticationExpired();
  bool refreshExpired = isRefreshExpired();
  if (accessExpired && refreshExpired) return std::nullopt;
  if (accessExpired) {
    _refreshOnce();
    return getAuthenticationStoreData();
  }
  return session;
}

void AuthenticationManager::clearStore() {
  for (const char* key : kSessionKeys) store->del(key);
}

}  // namespace vyrd
