// The SDK against the local emulator: sign-in with the catalogue-key fetch, the account,
// profile, picture and consent endpoints, and the pinned trust.
#include <gtest/gtest.h>

#include "quorvane_belt_data/provider/belt_data_provider.h"
#include "support/emulator_fixture.h"
#include "support/test_assets.h"
#include "vyrd/errors/errors.h"
#include "vyrd/provider/authentication_repo.h"
#include "vyrd/provider/vyrd_sdk_provider.h"

namespace vyrd {
namespace {

using testing::kPassword;

class IdentityServiceTest : public testing::EmulatorTest {};

TEST_F(IdentityServiceTest, FirstSignInFetchesTheCatalogueKeyThatOpensThePackedCatalogues) {
  registerUser("ada@example.com");
  AuthenticationRepo repo(*vyrd);
  auto outcome = repo.login("ada@example.com", kPassword);
  ASSERT_EQ(outcome.result, ApiResult::success);
  ASSERT_TRUE(outcome.user);
  EXPECT_FALSE(outcome.withoutCatalogueKey);
  EXPECT_EQ(outcome.user->userId, store->get("user_id"));

  const std::string key = store->get("ec").value_or("");
  EXPECT_EQ(key, quorvane::test_support::sampleCatalogueKey());
  quorvane::AssetReader::setAssetRoot(quorvane::test_support::sampleAssetDir());
  EXPECT_NO_THROW(quorvane::BeltDataProvider::instance().loadAssetData(key));

  // The user's session replaced the app token; the app's id outlives it.
  EXPECT_EQ(store->get("client_id"), testing::kClientId);
  EXPECT_EQ(store->get("last_sync_timestamp"), "0");
  EXPECT_EQ(store->get("email"), "ada@example.com");
  EXPECT_EQ(store->get("email_verified"), "true");
  EXPECT_EQ(store->get("locale"), "en-US");
  EXPECT_EQ(store->get("user_pool_id").value_or("null") != "null", true);
  for (const char* k : AuthenticationManager::kSessionKeys) EXPECT_TRUE(store->get(k)) << k;
}

TEST_F(IdentityServiceTest, SignInOutcomesOfTheCatalogueKeyStep) {
  registerUser("bo@example.com");
  AuthenticationRepo repo(*vyrd);

  // A stored key: no client sign-in at all.
  store->add("ec", "already-here");
  auto withKey = repo.login("bo@example.com", kPassword);
  EXPECT_EQ(withKey.result, ApiResult::success);
  EXPECT_FALSE(withKey.withoutCatalogueKey);
  EXPECT_FALSE(store->get("client_id"));

  // The secret cannot be read: signed in, but told that the key is missing.
  store->add("ec", "");
  store->add("sk", "no-such-secret");
  auto noSecret = repo.login("bo@example.com", kPassword);
  EXPECT_EQ(noSecret.result, ApiResult::success);
  EXPECT_TRUE(noSecret.withoutCatalogueKey);
  EXPECT_EQ(store->get("ec"), "");
  EXPECT_TRUE(store->get("user_id"));

  // The client sign-in is refused: failure without error, no user sign-in, no secret printed.
  vyrd->authenticationManager().clearStore();
  store->add("clientSecret", "wrong-client-secret-value");
  ::testing::internal::CaptureStderr();
  auto refused = repo.login("bo@example.com", kPassword);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused.result, ApiResult::failure);
  EXPECT_FALSE(refused.error);
  EXPECT_FALSE(store->get("user_id"));
  EXPECT_EQ(printed.rfind("Secret retrieval failed: ", 0), 0u) << printed;
  EXPECT_EQ(printed.find("wrong-client-secret-value"), std::string::npos);
  EXPECT_EQ(printed.find(kPassword), std::string::npos);
}

TEST_F(IdentityServiceTest, UnverifiedAccountAndWrongPasswordAreFailuresWithTheirErrors) {
  registerUser("cy@example.com", /*verify=*/false);
  store->add("ec", "k");
  AuthenticationRepo repo(*vyrd);
  auto unverified = repo.login("cy@example.com", kPassword);
  ASSERT_EQ(unverified.result, ApiResult::failure);
  ASSERT_TRUE(unverified.error);
  try {
    std::rethrow_exception(unverified.error);
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 403);
    EXPECT_EQ(e.code, "SRV_10022");
    EXPECT_EQ(e.toString().find(kPassword), std::string::npos);
  }
  auto invalid = repo.login("cy@example.com", "");
  ASSERT_TRUE(invalid.error);
  EXPECT_THROW(std::rethrow_exception(invalid.error), InvalidRequestException);
}

TEST_F(IdentityServiceTest, AccountFlows) {
  auto& users = vyrd->userManager();
  registerUser("di@example.com");
  try {
    users.create({"di@example.com", "1", "+1", kPassword, "en-US"});
    FAIL();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.code, "SRV_10007");
  }

  // Forgotten password: the mailed code is typed as text and sent as a number.
  EXPECT_EQ(users.resetPassword({"di@example.com", {}}).message, "success");
  auto code = emulator.latestCode("di@example.com", "reset");
  ASSERT_TRUE(code);
  try {
    users.setPassword({"di@example.com", std::stoll(*code) + 1, "N3w#Password1"});
    FAIL();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.code, "SRV_10418");
  }
  EXPECT_EQ(users.setPassword({"di@example.com", std::stoll(*code), "N3w#Password1"}).message,
            "success");
  vyrd->authenticationManager().authenticateUser({"di@example.com", "N3w#Password1"});

  // Change of password inside the session.
  const std::string userId = *store->get("user_id");
  try {
    users.changePassword({userId, "not-the-password", "An0ther#Passw0rd"});
    FAIL();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.code, "IDP_10008");
  }
  EXPECT_EQ(users.changePassword({userId, "N3w#Password1", "An0ther#Passw0rd"}).message, "success");

  // Sign-out at the service ends the session everywhere.
  const std::string oldToken = *store->get("access_token");
  ASSERT_TRUE(vyrd->authenticationManager().logoutUser({"di@example.com"}));
  EXPECT_FALSE(store->get("access_token"));
  store->add("access_token", oldToken);
  try {
    vyrd->profileManager().get({userId, {"firstName"}});
    FAIL();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 401);
  }
}

TEST_F(IdentityServiceTest, ProfilePictureAndConsents) {
  registerUser("eve@example.com");
  signIn("eve@example.com");
  const std::string userId = *store->get("user_id");
  VyrdSdkProvider guard(*vyrd);
  auto& profiles = vyrd->profileManager();

  try {
    guard.handleApiCallBack([&] { return profiles.get({userId, {"firstName"}}); });
    FAIL();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 404);
    EXPECT_EQ(e.code, "SRV_10020");
  }
  auto created =
      profiles.create({"developer", Json{{"firstName", "Eve"}, {"dimension", "Inches"}}, userId});
  EXPECT_EQ(created.userId, userId);
  EXPECT_EQ(
      profiles.update({userId, "developer", Json{{"firstName", "Eve"}, {"force", "Lbs"}}}).message,
      "success");
  auto profile = profiles.get({userId, {"firstName", "force", "power"}});
  EXPECT_EQ(profile.profile.dump(), R"({"firstName":"Eve","force":"Lbs","power":null})");

  const std::string picture("\x89PNG\r\n\x1a\n-bytes", 14);
  const std::string imageId = emulator.addImage("eve@example.com", picture, "image/png");
  auto details = vyrd->imageManager().getDetails({imageId});
  EXPECT_EQ(vyrd->imageManager().download(details.url), picture);

  auto options = vyrd->consentOptionManager().list({});
  std::vector<std::string> names;
  for (const auto& o : options.list) names.push_back(o.optionName);
  EXPECT_EQ(names,
            (std::vector<std::string>{"GoogleAnalytics", "GoogleGeneral", "GoogleTagManager"}));

  auto& consents = vyrd->userConsentManger();
  try {
    consents.get({userId});
    FAIL();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 404);
    EXPECT_EQ(e.code, "SRV_10001");
  }
  consents.create({{{options.list[0].optionId, 1, "on"}, {options.list[2].optionId, 1, "off"}}});
  auto given = consents.get({userId});
  ASSERT_EQ(given.size(), 2u);
  for (const auto& c : given) {
    EXPECT_EQ(c.userId, userId);
    EXPECT_EQ(c.status, c.optionId == options.list[0].optionId ? "on" : "off");
  }
}

TEST_F(IdentityServiceTest, TokenEndpointsRefuseAnInvalidToken) {
  store->add("access_token", "not-a-token");
  try {
    vyrd->consentOptionManager().list({});
    FAIL();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 401);
  }
}

class UnpinnedServerTest : public testing::EmulatorTest {
 protected:
  UnpinnedServerTest() : EmulatorTest(qv_testing::EmulatorOptions{"", true, {}}) {}
};

TEST_F(UnpinnedServerTest, ServerCertificateFromAnUnpinnedRootIsRejected) {
  try {
    vyrd->userManager().resendVerification({"x@example.com"});
    FAIL();
  } catch (const HttpTransportError& e) {
    EXPECT_EQ(e.kind(), HttpTransportError::Kind::tls) << e.what();
  }
  // Pinning that root instead makes the same server acceptable: the corporate slot decides.
  VYRD pinned(store,
              configuration(testing::readFile(qv_testing::EmulatorProcess::unpinnedRootPemPath())));
  try {
    pinned.userManager().resendVerification({"x@example.com"});
    FAIL();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.code, "SRV_10001");
  }
}

}  // namespace
}  // namespace vyrd
