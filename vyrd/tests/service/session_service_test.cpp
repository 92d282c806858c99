// The session model against the emulator: tokens are issued at a moved emulator clock, so
// the client (on the real clock) sees them expired, refreshable or ended.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/emulator_fixture.h"
#include "vyrd/errors/errors.h"
#include "vyrd/provider/vyrd_sdk_provider.h"

namespace vyrd {
namespace {

constexpr std::int64_t kDay = 86'400;

class SessionServiceTest : public testing::EmulatorTest {
 protected:
  // Signs in with the emulator's clock moved back, then puts the clock right again.
  void signInAgo(const std::string& email, std::int64_t secondsAgo) {
    registerUser(email);
    emulator.setClock(emulator.now() - secondsAgo);
    signIn(email);
    emulator.resetClock();
  }
  std::string userId() { return store->get("user_id").value_or(""); }
  auto guardedConsentOptions(VyrdSdkProvider& guard) {
    return guard.handleApiCallBack([&] { return vyrd->consentOptionManager().list({}); });
  }
};

TEST_F(SessionServiceTest, ExpiredAccessTokenIsRefreshedWithinTheWindow) {
  // Two hours ago the access token (one hour) expired; 30 days 23 hours keep the refresh valid.
  for (std::int64_t ago : {std::int64_t{2 * 3600}, 30 * kDay + 23 * 3600}) {
    SCOPED_TRACE(ago);
    signInAgo("r" + std::to_string(ago) + "@example.com", ago);
    const auto before = store->snapshot();
    ASSERT_TRUE(vyrd->authenticationManager().isAuthenticationExpired());
    ASSERT_FALSE(vyrd->authenticationManager().isRefreshExpired());

    VyrdSdkProvider guard(*vyrd);
    EXPECT_EQ(guardedConsentOptions(guard).list.size(), 3u);
    EXPECT_NE(store->get("access_token"), before.at("access_token"));
    EXPECT_NE(store->get("refresh_token"), before.at("refresh_token"));
    EXPECT_FALSE(vyrd->authenticationManager().isAuthenticationExpired());
    // The refresh does not extend the window: the password sign-in time stays.
    EXPECT_EQ(store->get("auth_time"), before.at("auth_time"));
    EXPECT_EQ(store->get("locale"), before.at("locale"));
    EXPECT_EQ(store->get("user_pool_id"), before.at("user_pool_id"));
  }
}

TEST_F(SessionServiceTest, EndedOrRefusedSessionsAreClearedAndReportedAsAuthExpired) {
  const struct {
    const char* name;
    std::int64_t signedInAgo;
    bool breakRefreshToken;
  } cases[] = {
      {"31 days after the password sign-in", 31 * kDay, false},
      {"refresh refused by the service", 2 * 3600, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    signInAgo("end" + std::to_string(n++) + "@example.com", c.signedInAgo);
    if (c.breakRefreshToken) store->add("refresh_token", "unknown-refresh-token");
    store->add("ec", "kept");
    VyrdSdkProvider guard(*vyrd);
    bool ran = false;
    try {
      guard.handleApiCallBack([&] {
        ran = true;
        return 0;
      });
      ADD_FAILURE() << c.name;
    } catch (const UnauthorizedException& e) {
      EXPECT_EQ(e.message(), "AuthExpired") << c.name;
    }
    EXPECT_FALSE(ran) << c.name;
    for (const char* key : AuthenticationManager::kSessionKeys) {
      EXPECT_FALSE(store->get(key)) << c.name << ": " << key;
    }
    EXPECT_EQ(store->get("ec"), "kept") << c.name;
  }
}

TEST_F(SessionServiceTest, NetworkDownKeepsTheSessionAndLetsTheCallFail) {
  signInAgo("net@example.com", 2 * 3600);
  const auto before = store->snapshot();
  emulator.stop();
  VyrdSdkProvider guard(*vyrd);
  EXPECT_THROW(guardedConsentOptions(guard), HttpTransportError);
  EXPECT_EQ(store->snapshot(), before);
}

TEST_F(SessionServiceTest, ConcurrentCallsShareOneRefresh) {
  // The service rotates refresh tokens: a second refresh with the old token would be refused
  // and end the session, so every caller must get through on the one refresh.
  signInAgo("many@example.com", 2 * 3600);
  const std::string oldRefresh = *store->get("refresh_token");
  constexpr int kCallers = 8;
  std::atomic<int> succeeded{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&] {
      VyrdSdkProvider guard(*vyrd);
      try {
        if (guardedConsentOptions(guard).list.size() == 3u) ++succeeded;
      } catch (const std::exception&) {
        ++failed;
      }
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(succeeded.load(), kCallers);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_NE(store->get("refresh_token"), oldRefresh);
  EXPECT_TRUE(store->get("user_id"));
  // The stored refresh token is the live one.
  EXPECT_NO_THROW(vyrd->authenticationManager().refreshAuthentication());
}

}  // namespace
}  // namespace vyrd
