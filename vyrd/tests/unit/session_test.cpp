#include <gtest/gtest.h>

#include <chrono>

#include "support/memory_store.h"
#include "vyrd/errors/errors.h"
#include "vyrd/http/http_certificates.h"
#include "vyrd/provider/authentication_repo.h"
#include "vyrd/provider/vyrd_sdk_provider.h"
#include "vyrd/vyrd.h"

namespace vyrd {
namespace {

using namespace std::chrono;
using testing::MemoryStore;

constexpr std::int64_t kNow = 1'800'000'000;

// A facade whose services are never reached: every case here decides before a request.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest()
      : store(std::make_shared<MemoryStore>()),
        vyrd(store, Configuration::forIdentityBase("https://127.0.0.1:1/identity", "app-client",
                                                   HttpCertificates::publicRootPems().front())) {
    auth().setClock([] { return system_clock::time_point(seconds(kNow)); });
  }
  AuthenticationManager& auth() { return vyrd.authenticationManager(); }
  void storeSession(std::int64_t authExpires, std::int64_t authTime) {
    for (const char* key : AuthenticationManager::kSessionKeys) store->add(key, "v");
    store->add("auth_expires", std::to_string(authExpires));
    store->add("auth_time", std::to_string(authTime));
  }

  std::shared_ptr<MemoryStore> store;
  VYRD vyrd;
};

TEST_F(SessionTest, ExpiryBoundaries) {
  constexpr std::int64_t day = 86'400;
  const struct {
    const char* name;
    std::int64_t authExpires;
    std::int64_t authTime;
    bool accessExpired;
    bool refreshExpired;
  } cases[] = {
      {"expiry is now: not yet", kNow, kNow, false, false},
      {"expiry a second ago", kNow - 1, kNow, true, false},
      {"30 days 23 hours since sign-in", kNow - 1, kNow - 30 * day - 23 * 3600, true, false},
      {"31 days less a second", kNow - 1, kNow - 31 * day + 1, true, false},
      {"31 days since sign-in", kNow - 1, kNow - 31 * day, true, true},
      {"sign-in in the future", kNow + 10, kNow + day, false, false},
      {"stamped in year 9999", 253'402'303'600, 253'402'300'000, false, false},
      {"stamped at 1e16 s", 10'000'000'000'003'600, 10'000'000'000'000'000, false, false},
  };
  for (const auto& c : cases) {
    storeSession(c.authExpires, c.authTime);
    EXPECT_EQ(auth().isAuthenticationExpired(), c.accessExpired) << c.name;
    EXPECT_EQ(auth().isRefreshExpired(), c.refreshExpired) << c.name;
  }
}

TEST_F(SessionTest, MissingOrEmptyEntriesOfTheExpiryTests) {
  const std::string expiryMessage =
      "This function can only run if a active instance of VYRD has authenticated already and the "
      "store has has the authentication data.";
  store->add("auth_expires", "");
  store->add("auth_time", "");
  try {
    auth().isAuthenticationExpired();
    FAIL();
  } catch (const OperationException& e) {
    EXPECT_EQ(e.thrower(), "AuthenticationManager");
    EXPECT_EQ(e.message(), expiryMessage);
  }
  EXPECT_THROW(auth().isRefreshExpired(), OperationException);
  store->add("auth_expires", "12x");
  EXPECT_THROW(auth().isAuthenticationExpired(), std::runtime_error);
  store->del("auth_expires");
  EXPECT_THROW(auth().isAuthenticationExpired(), std::runtime_error);

  // The refresh's own message has no doubled word.
  store->add("refresh_token", "r");
  store->add("email", "");
  try {
    auth().refreshAuthentication();
    FAIL();
  } catch (const OperationException& e) {
    EXPECT_EQ(e.message(),
              "This function can only run if a active instance of VYRD has authenticated already "
              "and the store has the authentication data.");
  }
}

TEST_F(SessionTest, LoginCheckWithoutRefresh) {
  EXPECT_FALSE(auth().loginCheck()) << "no session";
  storeSession(kNow - 1, kNow - 40 * 86'400);
  EXPECT_FALSE(auth().loginCheck()) << "both expired";
  storeSession(kNow + 60, kNow - 40 * 86'400);
  auto session = auth().loginCheck();
  ASSERT_TRUE(session) << "access still valid, whatever the refresh window";
  EXPECT_EQ(session->authExpires, std::to_string(kNow + 60));
}

TEST_F(SessionTest, ClearStoreDeletesExactlyTheThirteenSessionKeys) {
  storeSession(kNow, kNow);
  for (const char* key : {"client_id", "ec", "clientId", "last_sync_timestamp"})
    store->add(key, "x");
  auth().clearStore();
  auto left = store->snapshot();
  EXPECT_EQ(left.size(), 4u);
  for (const char* key : AuthenticationManager::kSessionKeys) EXPECT_FALSE(left.count(key)) << key;
}

TEST_F(SessionTest, GuardEndsAMissingOrEndedSessionWithoutRunningTheCall) {
  VyrdSdkProvider guard(vyrd);
  for (bool withEndedSession : {false, true}) {
    if (withEndedSession) storeSession(kNow - 1, kNow - 31 * 86'400);
    store->add("ec", "key");
    bool ran = false;
    try {
      guard.handleApiCallBack([&] {
        ran = true;
        return 1;
      });
      FAIL();
    } catch (const UnauthorizedException& e) {
      EXPECT_EQ(e.thrower(), "VyrdSdkProvider");
      EXPECT_EQ(e.message(), "AuthExpired");
    }
    EXPECT_FALSE(ran);
    auto left = store->snapshot();
    EXPECT_EQ(left.size(), 1u) << "only the non-session entry stays";
  }
}

TEST_F(SessionTest, GuardLetsTheCallGoOnWhenTheCheckFailsForOtherReasons) {
  VyrdSdkProvider guard(vyrd);
  storeSession(kNow + 60, kNow);
  store->add("auth_time", "not a number");
  EXPECT_EQ(guard.handleApiCallBack([] { return 7; }), 7);
  EXPECT_EQ(store->get("access_token"), "v") << "the session is kept";
  // The callback's own error reaches the caller unchanged.
  EXPECT_THROW(guard.handleApiCallBack([]() -> int { throw std::logic_error("x"); }),
               std::logic_error);
}

TEST_F(SessionTest, TokenHeaderIsBuiltPerRequestFromTheLatestStoredToken) {
  auto& profiles = vyrd.profileManager();
  EXPECT_THROW(profiles.addAuthToClient(), std::runtime_error) << "no token stored";
  store->add("access_token", "");
  try {
    profiles.addAuthToClient();
    FAIL();
  } catch (const UnauthorizedException& e) {
    EXPECT_EQ(e.thrower(), "ProfileManager");
    EXPECT_EQ(e.message(), "Logout requires being authenticated.");
  }
  store->add("access_token", "first");
  profiles.addAuthToClient();
  store->add("access_token", "second");
  EXPECT_EQ(profiles.addAuthToClient(), (HttpHeaders{{"userToken", "second"}}));
  // Nothing is left on the shared client.
  for (const auto& header : vyrd.http().defaultHeaders()) EXPECT_NE(header.first, "userToken");
}

TEST_F(SessionTest, RequestCheckRunsBeforeTheTokenIsRead) {
  // No token stored: a failing check must still be the validity failure, and nothing is sent.
  EXPECT_THROW(vyrd.profileManager().get({"", {"firstName"}}), InvalidRequestException);
  EXPECT_THROW(vyrd.userConsentManger().create({}), InvalidRequestException);
  EXPECT_THROW(vyrd.userManager().changePassword({"", "a", "b"}), InvalidRequestException);
  EXPECT_THROW(vyrd.imageManager().getDetails({""}), InvalidRequestException);
  EXPECT_THROW(vyrd.imageManager().upload({"a.png", "f", std::nullopt}), InvalidRequestException);
}

TEST_F(SessionTest, EmptyServiceUrlsAreRefusedAtFirstUse) {
  auto config = vyrd.configuration();
  config.userManagementServiceUrl.clear();
  config.imageManagementServiceUrl.clear();
  VYRD other(store, config);
  try {
    other.userManager();
    FAIL();
  } catch (const InvalidParameterException& e) {
    EXPECT_EQ(e.thrower(), "UserManagementHttpClient");
    EXPECT_EQ(e.message(), "Missing the baseUrl.");
  }
  try {
    other.imageManager();
    FAIL();
  } catch (const InvalidParameterException& e) {
    EXPECT_EQ(e.thrower(), "ImageManagementHttpClient");
    EXPECT_EQ(e.message(), "Missing the baseUrl");
  }
  EXPECT_NO_THROW(other.profileManager());
}

TEST(ApiResultTest, TextForms) {
  EXPECT_EQ(toString(ApiResult::success), "ApiResult.success");
  EXPECT_EQ(toString(ApiResult::notFound), "ApiResult.notFound");
  EXPECT_EQ(toString(ApiResult::unauthorized), "ApiResult.unauthorized");
}

}  // namespace
}  // namespace vyrd
