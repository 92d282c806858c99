#include "crypto_util.h"
#include "testing/emulator_process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using nlohmann::json;
using qv_testing::EmulatorProcess;

constexpr const char* kAppClientId = "zc5x8wemh2ky07dqf3bnua6tiv";
constexpr const char* kClientId = "p3xwt7nzc0q9yfe2sulk8hm5do";
constexpr const char* kClientSecret = "w2zq7xnc5ye0pa8tmhs3vj6iob1ruf4lgk9wdx2nz7qe5cy0tba";
constexpr const char* kSecretName = "Kp7WzN3vQm8LtY2hBc5XsF9jGd0RnV6u";
constexpr const char* kPassword = "Str0ng#Passw0rd";

struct Answer {
  int status = 0;
  json body;
};

// Raw requests as the identity clients send them: appClientId on every call, JSON bodies.
class IdentityTest : public ::testing::Test {
 protected:
  Answer call(const std::string& method, const std::string& path, const json& body = nullptr,
              const std::string& token = "") {
    auto cli = emulator.client();
    httplib::Headers headers{{"appClientId", kAppClientId}};
    if (!token.empty()) {
      headers.emplace("userToken", token);
    }
    auto send = [&]() -> httplib::Result {
      if (method == "GET") {
        return cli->Get(path.c_str(), headers);
      }
      if (method == "POST") {
        return cli->Post(path.c_str(), headers, body.dump(), "application/json");
      }
      if (method == "PUT") {
        return cli->Put(path.c_str(), headers, body.dump(), "application/json");
      }
      return cli->Delete(path.c_str(), headers);
    };
    const httplib::Result result = send();
    EXPECT_TRUE(result) << method << " " << path;
    if (!result) {
      return {};
    }
    return {result->status,
            result->body.empty() ? json() : json::parse(result->body, nullptr, false)};
  }

  static json claims(const std::string& token) {
    const auto first = token.find('.');
    const auto last = token.rfind('.');
    return json::parse(
        service_emulator::base64UrlDecode(token.substr(first + 1, last - first - 1)).value());
  }

  // Registers and verifies a user through the outbox; gives the sign-in answer.
  json signedInUser(const std::string& email) {
    EXPECT_EQ(call("POST", "/identity/users",
                   {{"email", email},
                    {"username", "1700000000000"},
                    {"phone", "+10000000000"},
                    {"password", kPassword},
                    {"locale", "en-US"}})
                  .status,
              200);
    const auto code = emulator.latestCode(email, "verification");
    EXPECT_TRUE(code);
    EXPECT_EQ(call("POST", "/identity/users/verify", {{"email", email}, {"secret", *code}}).status,
              200);
    const Answer login =
        call("POST", "/identity/user-login", {{"email", email}, {"password", kPassword}});
    EXPECT_EQ(login.status, 200) << login.body.dump();
    return login.body;
  }

  EmulatorProcess emulator;
};

TEST_F(IdentityTest, ClientSignInAndSecretGiveTheCatalogueKey) {
  const Answer login = call("POST", "/identity/app-login",
                            {{"clientId", kClientId}, {"clientSecret", kClientSecret}});
  ASSERT_EQ(login.status, 200) << login.body.dump();
  const std::string token = login.body["accessToken"];
  EXPECT_EQ(claims(token)["sub"], kClientId);
  EXPECT_TRUE(claims(token)["exp"].is_number_integer());

  const Answer secret =
      call("GET", std::string("/identity/secrets/") + kSecretName, nullptr, token);
  ASSERT_EQ(secret.status, 200) << secret.body.dump();
  const std::string value = secret.body.begin().value();
  const auto encrypted = service_emulator::base64Decode(value);
  ASSERT_TRUE(encrypted);
  const auto key = service_emulator::decryptValue(*encrypted, kAppClientId, '#');
  ASSERT_TRUE(key);
  std::ifstream keyFile(QV_EMULATOR_CATALOGUE_KEY_FILE);
  std::string line;
  std::string expected;
  while (std::getline(keyFile, line)) {
    if (!line.empty() && line[0] != '#') {
      expected = line;
      break;
    }
  }
  EXPECT_EQ(*key, expected);

  EXPECT_EQ(call("GET", std::string("/identity/secrets/") + kSecretName).status, 401);
  EXPECT_EQ(
      call("POST", "/identity/app-login", {{"clientId", kClientId}, {"clientSecret", "wrong"}})
          .status,
      401);
}

TEST_F(IdentityTest, RegisteredUserSignsInOnlyAfterVerification) {
  const std::string email = "new.user@example.com";
  ASSERT_EQ(call("POST", "/identity/users",
                 {{"email", email},
                  {"username", "1700000000000"},
                  {"phone", "+10000000000"},
                  {"password", kPassword},
                  {"locale", "en-US"}})
                .status,
            200);
  const Answer unverified =
      call("POST", "/identity/user-login", {{"email", email}, {"password", kPassword}});
  EXPECT_EQ(unverified.status, 403);
  EXPECT_EQ(unverified.body["code"], "SRV_10022");

  const auto code = emulator.latestCode(email, "verification");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->size(), 6u);
  ASSERT_EQ(call("POST", "/identity/users/verify", {{"email", email}, {"secret", *code}}).status,
            200);
  const Answer login =
      call("POST", "/identity/user-login", {{"email", email}, {"password", kPassword}});
  ASSERT_EQ(login.status, 200);
  const json access = claims(login.body["accessToken"]);
  const json id = claims(login.body["idToken"]);
  EXPECT_EQ(access["username"], "1700000000000");
  EXPECT_TRUE(access["auth_time"].is_number_integer());
  EXPECT_EQ(id["email"], email);
  EXPECT_EQ(id["email_verified"], true);
  EXPECT_EQ(login.body["locale"], "en-US");
  EXPECT_TRUE(login.body["userPoolId"].is_string());
}

}  // namespace
