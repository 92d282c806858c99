// Requests as they leave the SDK, and how answers and error answers are read, against a
// scripted HTTPS peer that chains to the pinned local root.
#include <gtest/gtest.h>

#include <functional>

#include "support/memory_store.h"
#include "support/recording_server.h"
#include "support/tokens.h"
#include "vyrd/errors/errors.h"
#include "vyrd/vyrd.h"

namespace vyrd {
namespace {

using testing::makeToken;
using testing::MemoryStore;
using testing::readFile;
using testing::RecordingServer;

constexpr const char* kAppClientId = "zc5x8wemh2ky07dqf3bnua6tiv";

class WireTest : public ::testing::Test {
 protected:
  WireTest()
      : store(std::make_shared<MemoryStore>()),
        vyrd(store,
             Configuration::forIdentityBase(server.url() + "/identity/", kAppClientId,
                                            readFile(qv_testing::EmulatorProcess::rootPemPath()))) {
  }

  RecordingServer server;
  std::shared_ptr<MemoryStore> store;
  VYRD vyrd;
};

struct WireCase {
  const char* name;
  std::function<void(VYRD&)> call;
  std::string answer;  // body of the scripted 200 answer
  const char* method;
  const char* path;
  const char* body;  // exact JSON text; nullptr: no body
  bool token;
};

TEST_F(WireTest, EveryEndpointSendsItsMethodPathBodyAndHeaders) {
  const std::string appToken = makeToken({{"sub", "p3x"}, {"exp", 2000000000}, {"auth_time", 1}});
  const std::string userTokens =
      Json{{"accessToken", makeToken({{"sub", "u-1"}, {"exp", 2000000000}, {"auth_time", 1}})},
           {"refreshToken", "r2"},
           {"idToken", makeToken({{"email", "a@b.co"}})}}
          .dump();
  const WireCase cases[] = {
      {"app sign-in",
       [](VYRD& v) {
         v.authenticationManager().authenticateClientApp({"c", "s"});
       },
       Json{{"accessToken", appToken}}.dump(), "POST", "/identity/authentication/app-login",
       R"({"clientId":"c","clientSecret":"s"})", false},
      {"user sign-in",
       [](VYRD& v) {
         v.authenticationManager().authenticateUser({"a@b.co", "pw"});
       },
       userTokens, "POST", "/identity/authentication/user-login",
       R"({"email":"a@b.co","password":"pw"})", false},
      {"refresh", [](VYRD& v) { v.authenticationManager().refreshAuthentication(); }, userTokens,
       "POST", "/identity/authentication/refresh-user-token",
       R"({"refreshToken":"r2","email":"a@b.co"})", false},
      {"secret", [](VYRD& v) { v.secretManager().get({"sk"}); }, "{}", "GET",
       "/identity/secret/secrets/sk", nullptr, true},
      {"create user",
       [](VYRD& v) {
         v.userManager().create({"a@b.co", "17", {}, "pw", "en-US"});
       },
       R"({"userId":"u-1"})", "POST", "/identity/user/users",
       R"({"email":"a@b.co","username":"17","phone":null,"password":"pw","locale":"en-US"})",
       false},
      {"verify keeps the code as text",
       [](VYRD& v) {
         v.userManager().verify({"a@b.co", "012345"});
       },
       "{}", "POST", "/identity/user/users/verify", R"({"email":"a@b.co","secret":"012345"})",
       false},
      {"resend", [](VYRD& v) { v.userManager().resendVerification({"a@b.co"}); }, "{}", "POST",
       "/identity/user/users/resend-verification", R"({"email":"a@b.co"})", false},
      {"reset sends codeAs null",
       [](VYRD& v) {
         v.userManager().resetPassword({"a@b.co", {}});
       },
       "{}", "POST", "/identity/user/users/reset-password", R"({"email":"a@b.co","codeAs":null})",
       false},
      {"set password sends the code as a number",
       [](VYRD& v) {
         v.userManager().setPassword({"a@b.co", 12345, "pw"});
       },
       "{}", "POST", "/identity/user/users/set-password",
       R"({"password":"pw","secret":12345,"email":"a@b.co"})", false},
      {"change password",
       [](VYRD& v) {
         v.userManager().changePassword({"u-1", "old", "new"});
       },
       "{}", "POST", "/identity/user/users/u-1/change-password",
       R"({"userId":"u-1","oldPassword":"old","newPassword":"new"})", true},
      {"profile create is always a developer profile",
       [](VYRD& v) {
         v.profileManager().create(
             {"other", Json{{"firstName", "A"}, {"dimension", "Inches"}}, "u-1"});
       },
       "{}", "POST", "/identity/profile/profiles",
       R"({"type":"developer","profile":{"firstName":"A","dimension":"Inches"},"userId":"u-1"})",
       true},
      {"profile read",
       [](VYRD& v) {
         v.profileManager().get({"u-1", {"firstName"}});
       },
       "{}", "GET", "/identity/profile/profiles/u-1", nullptr, true},
      {"profile update",
       [](VYRD& v) {
         v.profileManager().update({"u-1", "developer", Json{{"force", "Newton"}}});
       },
       "{}", "PUT", "/identity/profile/profiles/u-1",
       R"({"type":"developer","profile":{"force":"Newton"}})", true},
      {"image address", [](VYRD& v) { v.imageManager().getDetails({"abc"}); }, "{}", "GET",
       "/identity/image/images/abc?type=download", nullptr, true},
      {"consent options", [](VYRD& v) { v.consentOptionManager().list({}); },
       R"({"data":[],"pagination":{}})", "GET", "/identity/consent-option/options", nullptr, true},
      {"user consents", [](VYRD& v) { v.userConsentManger().get({"u-1"}); }, "[]", "GET",
       "/identity/user-consent/consents/users/u-1", nullptr, true},
      {"record consents with numeric versions",
       [](VYRD& v) {
         v.userConsentManger().create({{{"o1", 1, "on"}, {"o2", 1, "off"}}});
       },
       "[]", "POST", "/identity/user-consent/consents",
       R"({"consentUser":[{"optionId":"o1","version":1,"status":"on"},{"optionId":"o2","version":1,"status":"off"}]})",
       true},
      {"sign-out", [](VYRD& v) { v.authenticationManager().logoutUser({"a@b.co"}); },
       R"({"message":"success"})", "POST", "/identity/authentication/user-logout",
       R"({"email":"a@b.co"})", true},
      {"path values stay one segment",
       [](VYRD& v) {
         v.profileManager().get({"a/b?c", {"firstName"}});
       },
       "{}", "GET", "/identity/profile/profiles/a%2Fb%3Fc", nullptr, true},
  };
  for (const auto& c : cases) {
    server.answer(200, c.answer);
    // A token stays stored from the sign-in on: requests without one must still not carry it.
    if (!store->get("access_token")) store->add("access_token", "stored-token");
    const std::string token = *store->get("access_token");
    ASSERT_NO_THROW(c.call(vyrd)) << c.name;
    auto sent = server.last();
    EXPECT_EQ(sent.method, c.method) << c.name;
    EXPECT_EQ(sent.path, c.path) << c.name;
    if (c.body) {
      EXPECT_EQ(sent.body, c.body) << c.name;
      EXPECT_EQ(sent.header("Content-Type"), "application/json") << c.name;
    } else {
      EXPECT_EQ(sent.body, "") << c.name;
    }
    EXPECT_EQ(sent.header("appClientId"), kAppClientId) << c.name;
    EXPECT_EQ(sent.headers.count("userToken"), c.token ? 1u : 0u) << c.name;
    if (c.token) {
      EXPECT_EQ(sent.header("userToken"), token) << c.name;
    }
  }
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST_F(WireTest, ErrorAnswersBecomeHttpRequestErrors) {
  store->add("access_token", "t");
  const struct {
    const char* name;
    int status;
    std::string body;
    const char* message;
    const char* code;
    const char* error;
  } cases[] = {
      {"code without message", 404, R"({"code":"SRV_10020"})", "null", "SRV_10020", "null"},
      {"all members", 400, R"({"message":"m","code":"SRV_10417","error":"e"})", "m", "SRV_10417",
       "e"},
      {"numbers read as text", 500, R"({"message":1,"code":2,"error":true})", "1", "2", "true"},
      {"no JSON body", 502, "Bad gateway", "null", "null", "null"},
      {"array body", 503, "[1]", "null", "null", "null"},
  };
  for (const auto& c : cases) {
    server.answer(c.status, c.body);
    try {
      vyrd.profileManager().get({"user-42", {"firstName"}});
      ADD_FAILURE() << c.name;
    } catch (const HttpRequestError& e) {
      EXPECT_EQ(e.thrower, "HTTP") << c.name;
      EXPECT_EQ(e.method, "GET") << c.name;
      EXPECT_EQ(e.statusCode, c.status) << c.name;
      EXPECT_EQ(e.message, c.message) << c.name;
      EXPECT_EQ(e.code, c.code) << c.name;
      EXPECT_EQ(e.error, c.error) << c.name;
      // The user id in the path is named, not shown.
      EXPECT_EQ(e.url, server.url() + "/identity/profile/profiles/{userId}") << c.name;
      EXPECT_EQ(e.toString().find("user-42"), std::string::npos) << c.name;
    }
  }
}

TEST_F(WireTest, NonObjectAnswersAreWrappedForGetAndPostButNotForPut) {
  server.answer(200, "[1,2]");
  EXPECT_EQ(vyrd.http().get(server.url() + "/x").body.dump(), R"({"list":[1,2]})");
  server.answer(200, "plain");
  EXPECT_EQ(vyrd.http().post(server.url() + "/x", Json::object()).body.dump(),
            R"({"list":"plain"})");
  server.answer(200, "");
  EXPECT_EQ(vyrd.http().get(server.url() + "/x").body.dump(), R"({"list":null})");
  server.answer(200, "[1,2]");
  EXPECT_THROW(vyrd.http().put(server.url() + "/x", Json::object()), MalformedAnswerError);
}

TEST_F(WireTest, DeeplyNestedAnswersAreRefusedAsMalformed) {
  store->add("access_token", "t");
  // About 140 KB: far under the answer cap, far over any stack the parser could recurse on.
  const std::string deep = std::string(70000, '[') + std::string(70000, ']');
  server.answer(200, R"({"userId":"u-1","firstName":)" + deep + "}");
  EXPECT_THROW(vyrd.profileManager().get({"u-1", {"firstName"}}), MalformedAnswerError);
  server.answer(200, deep);
  EXPECT_THROW(vyrd.http().get(server.url() + "/x"), MalformedAnswerError);
  // An error answer stays the service's refusal, its unreadable members "null".
  server.answer(400, R"({"code":"SRV_10417","message":)" + deep + "}");
  try {
    vyrd.profileManager().get({"u-1", {"firstName"}});
    ADD_FAILURE();
  } catch (const HttpRequestError& e) {
    EXPECT_EQ(e.statusCode, 400);
    EXPECT_EQ(e.message, "null");
    EXPECT_EQ(e.code, "null");
  }
  // Brackets inside text are no nesting.
  server.answer(200, R"({"userId":"u-1","firstName":")" + deep + R"("})");
  EXPECT_EQ(vyrd.profileManager().get({"u-1", {"firstName"}}).profile["firstName"], deep);
}

TEST_F(WireTest, AnswersAreReadMemberByMember) {
  store->add("access_token", "t");
  // Profile: a flat answer; requested keys in request order, absent ones null.
  server.answer(200,
                R"({"userId":"u-1","type":"developer","createdDate":"c","firstName":"A","x":1})");
  auto profile = vyrd.profileManager().get({"u-1", {"firstName", "dimension"}});
  EXPECT_EQ(profile.profile.dump(), R"({"firstName":"A","dimension":null})");
  EXPECT_EQ(profile.profileType, "developer");
  EXPECT_EQ(profile.updatedDate, "null");

  // Consent options: answer order kept, truth texts in any case accepted.
  const std::string option2 =
      R"({"optionId":"o2","optionName":"B","categories":[],"content":{},"localesAvailable":["en"],"deleted":"TRUE"})";
  const std::string option1 =
      R"({"optionId":"o1","optionName":"A","categories":["x"],"content":{},"localesAvailable":[]})";
  server.answer(200, R"({"data":[)" + option2 + "," + option1 + R"(],"pagination":{"next":null}})");
  auto options = vyrd.consentOptionManager().list({});
  ASSERT_EQ(options.list.size(), 2u);
  EXPECT_EQ(options.list[0].optionId, "o2");
  EXPECT_EQ(options.list[1].optionName, "A");

  const char* malformedOptions[] = {
      R"({"data":[],"pagination":null})",
      R"({"data":[{"categories":"x","content":{},"localesAvailable":[]}],"pagination":{}})",
      R"({"data":[{"categories":[],"content":[],"localesAvailable":[]}],"pagination":{}})",
      R"({"data":[{"categories":[],"content":{}}],"pagination":{}})",
      R"({"data":[1],"pagination":{}})",
  };
  for (const char* body : malformedOptions) {
    server.answer(200, body);
    EXPECT_THROW(vyrd.consentOptionManager().list({}), MalformedAnswerError) << body;
  }

  server.answer(200, R"([{"optionId":"o1","userId":"u-1","status":"on","version":null}])");
  auto consents = vyrd.userConsentManger().get({"u-1"});
  ASSERT_EQ(consents.size(), 1u);
  EXPECT_EQ(consents[0].status, "on");
  for (const char* body : {R"(["x"])", R"([{"version":"1"}])", R"({"a":1})"}) {
    server.answer(200, body);
    EXPECT_THROW(vyrd.userConsentManger().get({"u-1"}), MalformedAnswerError) << body;
  }
}

TEST_F(WireTest, SessionStoredFromTheSignInTokens) {
  const std::string access = makeToken(
      {{"sub", "u-7"}, {"username", "1700"}, {"auth_time", 1700000000}, {"exp", 1700003600}});
  const std::string id =
      makeToken({{"iss", "https://issuer"}, {"email", "a@b.co"}, {"email_verified", true}});
  server.answer(
      200,
      Json{{"accessToken", access}, {"refreshToken", "r"}, {"idToken", id}, {"userPoolId", "pool"}}
          .dump());
  auto user = vyrd.authenticationManager().authenticateUser({"a@b.co", "pw"});
  EXPECT_EQ(user.userId, "u-7");
  EXPECT_EQ(user.accessToken, access);
  const std::map<std::string, std::string> expected = {
      {"access_token", access},       {"refresh_token", "r"},    {"id_token", id},
      {"phone_number", "null"},       {"iss", "https://issuer"}, {"email", "a@b.co"},
      {"email_verified", "true"},     {"username", "1700"},      {"auth_time", "1700000000"},
      {"auth_expires", "1700003600"}, {"user_id", "u-7"},        {"locale", "null"},
      {"user_pool_id", "pool"}};
  EXPECT_EQ(store->snapshot(), expected);

  // A refresh keeps the locale and pool id of the sign-in.
  store->add("locale", "en-US");
  server.answer(200, Json{{"accessToken", access}, {"refreshToken", "r2"}, {"idToken", id}}.dump());
  vyrd.authenticationManager().refreshAuthentication();
  EXPECT_EQ(store->get("locale"), "en-US");
  EXPECT_EQ(store->get("user_pool_id"), "pool");
  EXPECT_EQ(store->get("refresh_token"), "r2");

  // An answer whose token cannot be read fails the sign-in.
  server.answer(200, R"({"accessToken":"not-a-token","refreshToken":"r","idToken":"x"})");
  EXPECT_ANY_THROW(vyrd.authenticationManager().authenticateUser({"a@b.co", "pw"}));
}

TEST_F(WireTest, SignOutClearsTheSessionOnlyOnSuccess) {
  for (const char* key : AuthenticationManager::kSessionKeys) store->add(key, "v");
  server.answer(200, R"({"message":"failed"})");
  EXPECT_FALSE(vyrd.authenticationManager().logoutUser({"a@b.co"}));
  EXPECT_EQ(store->snapshot().size(), 13u);
  server.answer(200, R"({"message":"success"})");
  EXPECT_TRUE(vyrd.authenticationManager().logoutUser({"a@b.co"}));
  EXPECT_TRUE(store->snapshot().empty());
}

TEST_F(WireTest, SecretReadGivesNothingOnAnyFailure) {
  store->add("access_token", "t");
  const char* answers[] = {
      R"({"sk":5})",                   // not a text
      R"({})",                         // no member
      R"({"sk":"bm90IGJhc2U2NCE="})",  // no ":" inside
      R"({"sk":"YTpiOmM="})",          // two ":" (a:b:c)
      R"({"sk":"***"})",               // not base64
  };
  for (const char* body : answers) {
    server.answer(200, body);
    EXPECT_FALSE(vyrd.secretManager().get({"sk"})) << body;
  }
  server.answer(500, R"({"code":"X"})");
  EXPECT_FALSE(vyrd.secretManager().get({"sk"}));
  // The first member is the value, whatever its name.
  const std::string encrypted =
      "gpXvnFXewK28UOLUduvMHkC98jiiJMsvhuq4cfTqbvk=:AAECAwQFBgcICQoLDA0ODw==";
  server.answer(200, Json{{"zz", base64Encode(encrypted)}, {"aa", 1}}.dump());
  auto secret = vyrd.secretManager().get({"sk"});
  ASSERT_TRUE(secret);
  EXPECT_EQ(secret->value, "quorvel-sample-catalogues-dev1");
}

TEST_F(WireTest, PictureCredentialsGoOnlyToTheImageServiceOrigin) {
  store->add("access_token", "tok");
  store->add("user_pool_id", "pool");
  server.answer(200, "PNGDATA");
  EXPECT_EQ(vyrd.imageManager().download(server.url() + "/identity/image/images/i/content"),
            "PNGDATA");
  EXPECT_EQ(server.last().header("Authorization"), std::string("pool:tok:") + kAppClientId);
  EXPECT_EQ(server.last().header("userToken"), "tok");

  // Same server under another name: a different origin, so no credentials.
  const std::string other = "https://localhost:" + server.url().substr(server.url().rfind(':') + 1);
  server.answer(200, "PNGDATA");
  EXPECT_EQ(vyrd.imageManager().download(other + "/images/i/content"), "PNGDATA");
  EXPECT_EQ(server.last().headers.count("Authorization"), 0u);
  EXPECT_EQ(server.last().headers.count("userToken"), 0u);

  server.answer(404, "{}");
  try {
    vyrd.imageManager().download(server.url() + "/identity/image/images/i/content");
    FAIL();
  } catch (const HttpTransportError& e) {
    EXPECT_EQ(e.kind(), HttpTransportError::Kind::status);
    EXPECT_EQ(e.statusCode(), 404);
  }
  store->del("user_pool_id");
  EXPECT_THROW(vyrd.imageManager().download(server.url() + "/x"), std::runtime_error);
}

TEST(TransportTest, NoAnswerIsTheHttpLayersOwnError) {
  std::string url;
  {
    RecordingServer closed;
    url = closed.url();
  }
  HTTP http(kAppClientId, readFile(qv_testing::EmulatorProcess::rootPemPath()));
  try {
    http.get(url + "/x");
    FAIL();
  } catch (const HttpRequestError&) {
    FAIL() << "no answer is no error status";
  } catch (const HttpTransportError& e) {
    EXPECT_EQ(e.kind(), HttpTransportError::Kind::connection);
  }
  // No plain-HTTP path exists.
  EXPECT_THROW(http.get("http://127.0.0.1:1/x"), HttpTransportError);
}

}  // namespace
}  // namespace vyrd
