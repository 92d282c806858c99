#include "service_client.h"

#include <fstream>

namespace {

using namespace emulator_test;

class IdentityTest : public ::testing::Test {
 protected:
  qv_testing::EmulatorProcess emulator;
  ServiceClient client{emulator};
};

std::string catalogueKeyFromFile() {
  std::ifstream keyFile(QV_EMULATOR_CATALOGUE_KEY_FILE);
  std::string line;
  while (std::getline(keyFile, line)) {
    if (!line.empty() && line[0] != '#') {
      return line;
    }
  }
  return {};
}

TEST_F(IdentityTest, ClientSignInAndSecretGiveTheCatalogueKeyForTheAskingApp) {
  const Answer login = client.call("POST", "/identity/app-login",
                                   {{"clientId", kClientId}, {"clientSecret", kClientSecret}});
  ASSERT_EQ(login.status, 200) << login.body.dump();
  const std::string token = login.body["accessToken"];
  EXPECT_EQ(claims(token)["sub"], kClientId);
  EXPECT_TRUE(claims(token)["exp"].is_number_integer());
  EXPECT_TRUE(claims(token)["auth_time"].is_number_integer());

  // Each flavour's app decrypts with its own client id; the first member holds the secret.
  for (const char* app : {kAppClientId, kOtherAppClientId}) {
    const Answer secret = client.call("GET", std::string("/identity/secret/secrets/") + kSecretName,
                                      nullptr, token, app);
    ASSERT_EQ(secret.status, 200) << secret.body.dump();
    const auto encrypted =
        service_emulator::base64Decode(secret.body.begin().value().get<std::string>());
    ASSERT_TRUE(encrypted);
    const auto key = service_emulator::decryptValue(*encrypted, app, '#');
    ASSERT_TRUE(key) << app;
    EXPECT_EQ(*key, catalogueKeyFromFile());
  }
}

TEST_F(IdentityTest, ClientSignInAndSecretRefuseWrongCredentialsTokensAndNames) {
  EXPECT_EQ(
      client
          .call("POST", "/identity/app-login", {{"clientId", kClientId}, {"clientSecret", "wrong"}})
          .status,
      401);
  EXPECT_EQ(client
                .call("POST", "/identity/app-login",
                      {{"clientId", kClientId}, {"clientSecret", kClientSecret}}, "", "unknown-app")
                .status,
            403);
  const std::string token = client
                                .call("POST", "/identity/app-login",
                                      {{"clientId", kClientId}, {"clientSecret", kClientSecret}})
                                .body["accessToken"];
  EXPECT_EQ(client.call("GET", std::string("/identity/secrets/") + kSecretName).status, 401);
  EXPECT_EQ(
      client.call("GET", std::string("/identity/secrets/") + kSecretName, nullptr, token + "x")
          .status,
      401);
  EXPECT_EQ(client.call("GET", "/identity/secrets/other-name", nullptr, token).status, 404);
}

TEST_F(IdentityTest, RegisteredUserSignsInOnlyAfterVerification) {
  const std::string email = "new.user@example.com";
  const Answer created = client.registerUser(email);
  ASSERT_EQ(created.status, 200);
  EXPECT_FALSE(created.body["userId"].get<std::string>().empty());
  EXPECT_EQ(created.body["verified"], false);

  const Answer unverified =
      client.call("POST", "/identity/user-login", {{"email", email}, {"password", kPassword}});
  EXPECT_EQ(unverified.status, 403);
  EXPECT_EQ(unverified.body["code"], "SRV_10022");

  const auto code = emulator.latestCode(email, "verification");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->size(), 6u);
  EXPECT_EQ(client.call("POST", "/identity/users/verify", {{"email", email}, {"secret", "x"}})
                .body["code"],
            "SRV_10416");
  ASSERT_EQ(
      client.call("POST", "/identity/users/verify", {{"email", email}, {"secret", *code}}).status,
      200);
  const Answer login =
      client.call("POST", "/identity/user-login", {{"email", email}, {"password", kPassword}});
  ASSERT_EQ(login.status, 200);
  const json access = claims(login.body["accessToken"]);
  const json id = claims(login.body["idToken"]);
  EXPECT_EQ(access["sub"], created.body["userId"]);
  EXPECT_EQ(access["username"], "1700000000000");
  EXPECT_TRUE(access["auth_time"].is_number_integer());
  EXPECT_TRUE(access["exp"].is_number_integer());
  EXPECT_EQ(id["email"], email);
  EXPECT_EQ(id["email_verified"], true);
  EXPECT_EQ(id["phone_number"], "+10000000000");
  EXPECT_TRUE(id["iss"].is_string());
  EXPECT_EQ(login.body["locale"], "en-US");
  EXPECT_TRUE(login.body["userPoolId"].is_string());

  EXPECT_EQ(
      client.call("POST", "/identity/user-login", {{"email", email}, {"password", "Wr0ng#pass!"}})
          .status,
      401);
}

TEST_F(IdentityTest, RegistrationErrorsCarryTheCodesTheAppTellsApart) {
  ASSERT_EQ(client.registerUser("taken@example.com").status, 200);
  struct Case {
    const char* email;
    const char* password;
    const char* code;
  };
  const Case cases[] = {
      {"", kPassword, "SRV_10009"},
      {"not-an-address", kPassword, "SRV_10015"},
      {"fresh@example.com", "", "SRV_10010"},
      {"fresh@example.com", "short1#A", "SRV_10014"},
      {"fresh@example.com", "nouppercase1#", "SRV_10014"},
      {"fresh@example.com", "NoSpecialChar1", "SRV_10014"},
      {"TAKEN@example.com", kPassword, "SRV_10007"},
  };
  for (const auto& c : cases) {
    const Answer answer = client.registerUser(c.email, c.password);
    EXPECT_EQ(answer.status, 400) << c.email << " / " << c.password;
    EXPECT_EQ(answer.body["code"], c.code) << c.email << " / " << c.password;
  }
}

TEST_F(IdentityTest, ResendMakesOnlyTheNewestVerificationCodeWork) {
  const std::string email = "resend@example.com";
  ASSERT_EQ(client.registerUser(email).status, 200);
  const auto first = emulator.latestCode(email, "verification");
  ASSERT_EQ(client.call("POST", "/identity/users/resend-verification", {{"email", email}}).status,
            200);
  const auto second = emulator.latestCode(email, "verification");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(emulator.outbox(email).size(), 2u);
  if (*first != *second) {
    EXPECT_EQ(client.call("POST", "/identity/users/verify", {{"email", email}, {"secret", *first}})
                  .status,
              400);
  }
  EXPECT_EQ(
      client.call("POST", "/identity/users/verify", {{"email", email}, {"secret", *second}}).status,
      200);
}

TEST_F(IdentityTest, ExpiredVerificationCodeAnswersItsOwnCode) {
  const std::string email = "late@example.com";
  ASSERT_EQ(client.registerUser(email).status, 200);
  const auto code = emulator.latestCode(email, "verification");
  emulator.advanceClock(2 * 86400);
  const Answer answer =
      client.call("POST", "/identity/users/verify", {{"email", email}, {"secret", *code}});
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body["code"], "SRV_10417");
}

TEST_F(IdentityTest, RefreshKeepsAuthTimeRotatesAndEndsAtSignOut) {
  emulator.freezeClock();
  const SignedInUser user = client.signedInUser("refresh@example.com");
  const auto authTime = claims(user.accessToken)["auth_time"];
  emulator.advanceClock(7200);

  const Answer refreshed =
      client.call("POST", "/identity/refresh-user-token",
                  {{"refreshToken", user.refreshToken}, {"email", user.email}});
  ASSERT_EQ(refreshed.status, 200) << refreshed.body.dump();
  EXPECT_EQ(claims(refreshed.body["accessToken"])["auth_time"], authTime);
  EXPECT_GT(claims(refreshed.body["accessToken"])["exp"].get<std::int64_t>(),
            claims(user.accessToken)["exp"].get<std::int64_t>());
  EXPECT_TRUE(refreshed.body["idToken"].is_string());

  // The used refresh token is spent; unknown ones and another e-mail are refused too.
  for (const auto& [token, email] : std::vector<std::pair<std::string, std::string>>{
           {user.refreshToken, user.email},
           {"unknown", user.email},
           {refreshed.body["refreshToken"], "other@example.com"}}) {
    const Answer refused = client.call("POST", "/identity/refresh-user-token",
                                       {{"refreshToken", token}, {"email", email}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.body["code"].is_string());
  }

  const std::string access = refreshed.body["accessToken"];
  const Answer out = client.call("POST", "/identity/user-logout", {{"email", user.email}}, access);
  ASSERT_EQ(out.status, 200);
  EXPECT_EQ(out.body["message"], "success");
  EXPECT_EQ(client
                .call("POST", "/identity/refresh-user-token",
                      {{"refreshToken", refreshed.body["refreshToken"]}, {"email", user.email}})
                .status,
            400);
  EXPECT_EQ(client.call("GET", "/identity/options", nullptr, access).status, 401);
}

TEST_F(IdentityTest, RefreshIsRefusedFromThirtyOneDaysAfterThePasswordSignIn) {
  emulator.freezeClock();
  const SignedInUser user = client.signedInUser("window@example.com");
  emulator.advanceClock(30 * 86400 + 23 * 3600);
  const Answer stillOk = client.call("POST", "/identity/refresh-user-token",
                                     {{"refreshToken", user.refreshToken}, {"email", user.email}});
  ASSERT_EQ(stillOk.status, 200);
  emulator.advanceClock(3600);
  EXPECT_EQ(client
                .call("POST", "/identity/refresh-user-token",
                      {{"refreshToken", stillOk.body["refreshToken"]}, {"email", user.email}})
                .status,
            400);
}

TEST_F(IdentityTest, AccessTokenIsAcceptedThroughItsExpirySecondOnly) {
  const SignedInUser user = client.signedInUser("expiry@example.com");
  const auto exp = claims(user.accessToken)["exp"].get<std::int64_t>();
  emulator.setClock(exp);
  EXPECT_EQ(client.call("GET", "/identity/options", nullptr, user.accessToken).status, 200);
  emulator.setClock(exp + 1);
  EXPECT_EQ(client.call("GET", "/identity/options", nullptr, user.accessToken).status, 401);
}

TEST_F(IdentityTest, TokenEndpointsAnswer401WithoutAValidUserToken) {
  const SignedInUser user = client.signedInUser("guard@example.com");
  const std::string app = client
                              .call("POST", "/identity/app-login",
                                    {{"clientId", kClientId}, {"clientSecret", kClientSecret}})
                              .body["accessToken"];
  const std::string tampered = user.accessToken.substr(0, user.accessToken.size() - 2) + "AA";
  const std::string id = user.userId;
  const std::vector<std::pair<std::string, std::string>> endpoints = {
      {"POST", "/identity/user-logout"},
      {"POST", "/identity/users/" + id + "/change-password"},
      {"POST", "/identity/profiles"},
      {"GET", "/identity/profiles/" + id},
      {"PUT", "/identity/profiles/" + id},
      {"GET", "/identity/images/abc?type=download"},
      {"GET", "/identity/options"},
      {"GET", "/identity/consents/users/" + id},
      {"POST", "/identity/consents"},
      {"GET", "/drive-history/drive-history?limit=10&updatedSince=0&deleted=true%3Afalse"},
      {"GET", "/drive-history/drive-history/abc"},
      {"POST", "/drive-history/drive-history"},
      {"PUT", "/drive-history/drive-history/abc"},
      {"DELETE", "/drive-history/drive-history/abc"},
  };
  for (const auto& [method, path] : endpoints) {
    for (const std::string& token : {std::string(), tampered, app}) {
      const Answer answer = client.call(method, path, json::object(), token);
      EXPECT_EQ(answer.status, 401) << method << " " << path << " token " << token.size();
      EXPECT_EQ(answer.body["code"], "SRV_10401") << method << " " << path;
    }
  }
}

TEST_F(IdentityTest, SetPasswordComparesTheCodeNumerically) {
  const SignedInUser user = client.signedInUser("reset@example.com");
  // Reset until a code with a leading zero comes up (one in ten).
  std::string code;
  for (int i = 0; i < 200 && (code.empty() || code[0] != '0'); ++i) {
    ASSERT_EQ(client
                  .call("POST", "/identity/users/reset-password",
                        {{"email", user.email}, {"codeAs", nullptr}})
                  .status,
              200);
    code = emulator.latestCode(user.email, "reset").value();
  }
  ASSERT_EQ(code[0], '0');
  const std::string newPassword = "N3w#Password!";
  auto setPassword = [&](const json& secret, const std::string& password) {
    return client.call("POST", "/identity/users/set-password",
                       {{"password", password}, {"secret", secret}, {"email", user.email}});
  };
  EXPECT_EQ(setPassword(std::stoll(code) + 1, newPassword).body["code"], "SRV_10418");
  EXPECT_EQ(setPassword(code, newPassword).body["code"], "SRV_10418");  // must be an integer
  EXPECT_EQ(setPassword(std::stoll(code), "weak").body["code"], "SRV_10014");
  EXPECT_EQ(setPassword(std::stoll(code), "").body["code"], "SRV_10010");
  const Answer ok = setPassword(std::stoll(code), newPassword);
  ASSERT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body["message"], "success");
  EXPECT_EQ(setPassword(std::stoll(code), newPassword).body["code"], "SRV_10419");  // spent

  EXPECT_EQ(
      client.call("POST", "/identity/user-login", {{"email", user.email}, {"password", kPassword}})
          .status,
      401);
  EXPECT_EQ(
      client
          .call("POST", "/identity/user-login", {{"email", user.email}, {"password", newPassword}})
          .status,
      200);
  // The old session's refresh token no longer works after a reset.
  EXPECT_EQ(client
                .call("POST", "/identity/refresh-user-token",
                      {{"refreshToken", user.refreshToken}, {"email", user.email}})
                .status,
            400);
}

TEST_F(IdentityTest, ChangePasswordChecksOwnerCurrentPasswordPolicyAndAttempts) {
  const SignedInUser user = client.signedInUser("change@example.com");
  const SignedInUser other = client.signedInUser("someone.else@example.com");
  auto change = [&](const std::string& userId, const std::string& oldPassword,
                    const std::string& newPassword) {
    return client.call(
        "POST", "/identity/users/" + userId + "/change-password",
        {{"userId", userId}, {"oldPassword", oldPassword}, {"newPassword", newPassword}},
        user.accessToken);
  };
  EXPECT_EQ(change(other.userId, kPassword, "An0ther#Password").body["code"], "SRV_10062");
  EXPECT_EQ(change(user.userId, kPassword, "weak").body["code"], "SRV_10014");
  EXPECT_EQ(change(user.userId, kPassword, "").body["code"], "SRV_10010");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(change(user.userId, "Wr0ng#Password", "An0ther#Password").body["code"], "IDP_10008");
  }
  EXPECT_EQ(change(user.userId, kPassword, "An0ther#Password").body["code"], "IDP_10011");
}

TEST_F(IdentityTest, ChangePasswordTakesEffect) {
  const SignedInUser user = client.signedInUser("change.ok@example.com");
  const Answer ok = client.call(
      "POST", "/identity/users/" + user.userId + "/change-password",
      {{"userId", user.userId}, {"oldPassword", kPassword}, {"newPassword", "An0ther#Password"}},
      user.accessToken);
  ASSERT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body["message"], "success");
  EXPECT_EQ(client
                .call("POST", "/identity/user-login",
                      {{"email", user.email}, {"password", "An0ther#Password"}})
                .status,
            200);
}

TEST_F(IdentityTest, ProfileIsFlatOwnedAndCreatedOnce) {
  const SignedInUser user = client.signedInUser("profile@example.com");
  const SignedInUser other = client.signedInUser("profile.other@example.com");
  const std::string path = "/identity/profiles/" + user.userId;
  const Answer none = client.call("GET", path, nullptr, user.accessToken);
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.body["code"], "SRV_10020");

  const json profile = {{"firstName", "Ada"},
                        {"lastname", "L"},
                        {"dimension", "Millimetre"},
                        {"uniqueKey", "k1"},
                        {"userId", user.userId}};
  const Answer created = client.call(
      "POST", "/identity/profiles",
      {{"type", "developer"}, {"profile", profile}, {"userId", user.userId}}, user.accessToken);
  ASSERT_EQ(created.status, 200) << created.body.dump();
  EXPECT_EQ(created.body["id"], user.userId);
  EXPECT_TRUE(created.body["createdDate"].is_string());

  const Answer read = client.call("GET", path, nullptr, user.accessToken);
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.body["firstName"], "Ada");
  EXPECT_EQ(read.body["dimension"], "Millimetre");
  EXPECT_EQ(read.body["uniqueKey"], "k1");
  EXPECT_EQ(read.body["type"], "developer");
  EXPECT_EQ(read.body["userId"], user.userId);
  EXPECT_FALSE(read.body.contains("profile"));

  // A second create must not replace the first (its uniqueKey unlocks the user's history).
  const Answer again = client.call(
      "POST", "/identity/profiles",
      {{"type", "developer"}, {"profile", {{"uniqueKey", "k2"}}}, {"userId", user.userId}},
      user.accessToken);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(client.call("GET", path, nullptr, user.accessToken).body["uniqueKey"], "k1");

  json edited = profile;
  edited["force"] = "Lbs";
  const Answer updated =
      client.call("PUT", path, {{"type", "developer"}, {"profile", edited}}, user.accessToken);
  ASSERT_EQ(updated.status, 200);
  EXPECT_EQ(updated.body["message"], "success");
  EXPECT_EQ(client.call("GET", path, nullptr, user.accessToken).body["force"], "Lbs");

  EXPECT_EQ(client.call("GET", path, nullptr, other.accessToken).status, 403);
  EXPECT_EQ(
      client.call("PUT", path, {{"type", "developer"}, {"profile", edited}}, other.accessToken)
          .status,
      403);
  EXPECT_EQ(client
                .call("PUT", "/identity/profiles/" + other.userId,
                      {{"type", "developer"}, {"profile", edited}}, other.accessToken)
                .body["code"],
            "SRV_10020");
  EXPECT_EQ(
      client
          .call("PUT", path, {{"type", "developer"}, {"profile", json::object()}}, user.accessToken)
          .status,
      400);
}

TEST_F(IdentityTest, PictureDownloadNeedsTheCombinedAuthorizationHeader) {
  const SignedInUser user = client.signedInUser("picture@example.com");
  const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
  const std::string imageId = emulator.addImage(user.email, bytes, "image/png");
  const Answer details = client.call("GET", "/identity/images/" + imageId + "?type=download",
                                     nullptr, user.accessToken);
  ASSERT_EQ(details.status, 200) << details.body.dump();
  const std::string url = details.body["url"];
  ASSERT_EQ(url.rfind(emulator.baseUrl(), 0), 0u) << url;
  const std::string path = url.substr(emulator.baseUrl().size() - 1);

  const std::string pool =
      client.call("POST", "/identity/user-login", {{"email", user.email}, {"password", kPassword}})
          .body["userPoolId"];
  auto download = [&](const std::string& authorization) {
    auto cli = emulator.client();
    return cli->Get(path.c_str(), {{"appClientId", kAppClientId},
                                   {"userToken", user.accessToken},
                                   {"Authorization", authorization}});
  };
  const auto ok = download(pool + ":" + user.accessToken + ":" + kAppClientId);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, bytes);
  EXPECT_EQ(ok->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(download(pool + ":" + user.accessToken + ":wrong-app")->status, 401);
  EXPECT_EQ(download(user.accessToken)->status, 401);

  const SignedInUser other = client.signedInUser("picture.other@example.com");
  EXPECT_EQ(
      client
          .call("GET", "/identity/images/" + imageId + "?type=download", nullptr, other.accessToken)
          .status,
      404);
}

// The upload endpoint is this emulator's own choice: {"filename", "mimeType", "data" (base64)}.
TEST_F(IdentityTest, PictureUploadKeepsPicturesOfTheThreeKindsUpToFiveMebibytes) {
  const SignedInUser user = client.signedInUser("upload@example.com");
  auto upload = [&](const std::string& mime, const std::string& data) {
    return client.call("POST", "/identity/images",
                       {{"filename", "p.png"}, {"mimeType", mime}, {"data", data}},
                       user.accessToken);
  };
  using service_emulator::base64Encode;
  const struct {
    const char* name;
    std::string mime;
    std::string data;
    int status;
    const char* code;
  } refused[] = {
      {"a drawing", "image/svg+xml", base64Encode("<svg/>"), 400, "SRV_10430"},
      {"no mime type", "", base64Encode("x"), 400, "SRV_10430"},
      {"no bytes", "image/png", "", 400, "SRV_10431"},
      {"not base64", "image/png", "***", 400, "SRV_10431"},
      {"one byte over 5 MiB", "image/jpeg", base64Encode(std::string(5 * 1024 * 1024 + 1, 'x')),
       413, "SRV_10432"},
  };
  for (const auto& c : refused) {
    const Answer answer = upload(c.mime, c.data);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_EQ(answer.body["code"], c.code) << c.name;
  }

  const std::string picture =
      std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5 * 1024 * 1024 - 8, 'p');
  const Answer stored = upload("image/png", base64Encode(picture));
  ASSERT_EQ(stored.status, 200) << stored.text.substr(0, 200);
  const std::string imageId = stored.body["imageId"];
  const Answer details = client.call("GET", "/identity/images/" + imageId + "?type=download",
                                     nullptr, user.accessToken);
  ASSERT_EQ(details.status, 200);
  const std::string url = details.body["url"];
  const std::string pool =
      client.call("POST", "/identity/user-login", {{"email", user.email}, {"password", kPassword}})
          .body["userPoolId"];
  auto cli = emulator.client();
  const auto download =
      cli->Get(url.substr(emulator.baseUrl().size() - 1).c_str(),
               {{"appClientId", kAppClientId},
                {"Authorization", pool + ":" + user.accessToken + ":" + kAppClientId}});
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_EQ(download->body == picture, true) << "the stored bytes come back unchanged";
  EXPECT_EQ(download->get_header_value("Content-Type"), "image/png");
  const Answer another = upload("image/gif", base64Encode("GIF89a"));
  ASSERT_EQ(another.status, 200);
  EXPECT_NE(another.body["imageId"], imageId);
  EXPECT_EQ(client.call("POST", "/identity/images", {{"mimeType", "image/png"}}, "").status, 401);
}

TEST_F(IdentityTest, ConsentsAreMissingThenStoredPerOption) {
  const SignedInUser user = client.signedInUser("consent@example.com");
  const Answer options = client.call("GET", "/identity/options", nullptr, user.accessToken);
  ASSERT_EQ(options.status, 200);
  ASSERT_TRUE(options.body["pagination"].is_object());
  std::map<std::string, std::string> ids;
  for (const auto& o : options.body["data"]) {
    EXPECT_TRUE(o["categories"].is_array());
    EXPECT_TRUE(o["content"].is_object());
    EXPECT_TRUE(o["localesAvailable"].is_array());
    ids[o["optionName"]] = o["optionId"];
  }
  ASSERT_EQ(ids.size(), 3u);
  ASSERT_TRUE(ids.count("GoogleAnalytics") && ids.count("GoogleGeneral") &&
              ids.count("GoogleTagManager"));

  const std::string path = "/identity/consents/users/" + user.userId;
  const Answer none = client.call("GET", path, nullptr, user.accessToken);
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.body["code"], "SRV_10001");

  auto store = [&](const json& entries) {
    return client.call("POST", "/identity/consents", {{"consentUser", entries}}, user.accessToken);
  };
  EXPECT_EQ(store(json::array()).status, 400);
  EXPECT_EQ(store({{{"optionId", "unknown"}, {"version", 1}, {"status", "on"}}}).status, 400);
  EXPECT_EQ(
      store({{{"optionId", ids["GoogleGeneral"]}, {"version", "1"}, {"status", "on"}}}).status,
      400);
  const Answer stored =
      store({{{"optionId", ids["GoogleAnalytics"]}, {"version", 1}, {"status", "on"}},
             {{"optionId", ids["GoogleGeneral"]}, {"version", 1}, {"status", "off"}}});
  ASSERT_EQ(stored.status, 200) << stored.body.dump();
  ASSERT_TRUE(stored.body.is_array());
  EXPECT_EQ(stored.body.size(), 2u);
  ASSERT_EQ(store({{{"optionId", ids["GoogleGeneral"]}, {"version", 1}, {"status", "on"}}}).status,
            200);

  const Answer read = client.call("GET", path, nullptr, user.accessToken);
  ASSERT_EQ(read.status, 200);
  ASSERT_TRUE(read.body.is_array());
  std::map<std::string, std::string> status;
  for (const auto& c : read.body) {
    EXPECT_EQ(c["userId"], user.userId);
    EXPECT_EQ(c["version"], 1);
    status[c["optionId"]] = c["status"];
  }
  EXPECT_EQ(status.size(), 2u);
  EXPECT_EQ(status[ids["GoogleAnalytics"]], "on");
  EXPECT_EQ(status[ids["GoogleGeneral"]], "on");
}

TEST_F(IdentityTest, EveryServiceAlsoAnswersUnderItsOwnPrefix) {
  const SignedInUser user = client.signedInUser("prefix@example.com");
  EXPECT_EQ(
      client.call("GET", "/identity/consent-option/options", nullptr, user.accessToken).status,
      200);
  EXPECT_EQ(
      client.call("GET", "/identity/profile/profiles/" + user.userId, nullptr, user.accessToken)
          .status,
      404);
  EXPECT_EQ(client
                .call("POST", "/identity/authentication/app-login",
                      {{"clientId", kClientId}, {"clientSecret", kClientSecret}})
                .status,
            200);
  // A doubled slash between base URL and path is tolerated.
  EXPECT_EQ(client.call("GET", "/identity//options", nullptr, user.accessToken).status, 200);
}

}  // namespace
