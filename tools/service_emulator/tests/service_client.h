#pragma once

// Raw requests to the emulator as the service clients send them (appClientId on every call,
// JSON bodies, "userToken" on token endpoints), for what the SDKs never send.

#include "service_emulator/crypto_util.h"
#include "service_emulator/testing/emulator_process.h"

#include <gtest/gtest.h>

#include <string>

namespace emulator_test {

using nlohmann::json;

inline constexpr const char* kAppClientId = "zc5x8wemh2ky07dqf3bnua6tiv";
inline constexpr const char* kOtherAppClientId = "q8nbz2wy5tc0xe7jvk4pmu19la";
inline constexpr const char* kClientId = "p3xwt7nzc0q9yfe2sulk8hm5do";
inline constexpr const char* kClientSecret = "w2zq7xnc5ye0pa8tmhs3vj6iob1ruf4lgk9wdx2nz7qe5cy0tba";
inline constexpr const char* kSecretName = "Kp7WzN3vQm8LtY2hBc5XsF9jGd0RnV6u";
inline constexpr const char* kPassword = "Str0ng#Passw0rd";

struct Answer {
  int status = 0;
  json body;
  std::string text;  // the body as received
};

struct SignedInUser {
  std::string email;
  std::string userId;
  std::string accessToken;
  std::string refreshToken;
};

inline json claims(const std::string& token) {
  const auto first = token.find('.');
  const auto last = token.rfind('.');
  return json::parse(
      service_emulator::base64UrlDecode(token.substr(first + 1, last - first - 1)).value());
}

class ServiceClient {
 public:
  explicit ServiceClient(qv_testing::EmulatorProcess& emulator) : _emulator(emulator) {}

  Answer call(const std::string& method, const std::string& path, const json& body = nullptr,
              const std::string& token = "", const std::string& appClientId = kAppClientId) {
    return callText(method, path, body.is_null() ? "" : body.dump(), token, appClientId);
  }

  // The body as given, e.g. to keep an order of members that `json` would sort.
  Answer callText(const std::string& method, const std::string& path, const std::string& payload,
                  const std::string& token = "", const std::string& appClientId = kAppClientId) {
    auto cli = _emulator.client();
    httplib::Headers headers;
    if (!appClientId.empty()) {
      headers.emplace("appClientId", appClientId);
    }
    if (!token.empty()) {
      headers.emplace("userToken", token);
    }
    auto send = [&]() -> httplib::Result {
      if (method == "GET") {
        return cli->Get(path.c_str(), headers);
      }
      if (method == "POST") {
        return cli->Post(path.c_str(), headers, payload, "application/json");
      }
      if (method == "PUT") {
        return cli->Put(path.c_str(), headers, payload, "application/json");
      }
      return cli->Delete(path.c_str(), headers);
    };
    const httplib::Result result = send();
    EXPECT_TRUE(result) << method << " " << path;
    if (!result) {
      return {};
    }
    return {result->status,
            result->body.empty() ? json() : json::parse(result->body, nullptr, false),
            result->body};
  }

  Answer registerUser(const std::string& email, const std::string& password = kPassword) {
    return call("POST", "/identity/users",
                {{"email", email},
                 {"username", "1700000000000"},
                 {"phone", "+10000000000"},
                 {"password", password},
                 {"locale", "en-US"}});
  }

  // Registers, verifies through the outbox and signs in.
  SignedInUser signedInUser(const std::string& email) {
    EXPECT_EQ(registerUser(email).status, 200);
    const auto code = _emulator.latestCode(email, "verification");
    EXPECT_TRUE(code);
    EXPECT_EQ(
        call("POST", "/identity/users/verify", {{"email", email}, {"secret", code.value_or("")}})
            .status,
        200);
    const Answer login =
        call("POST", "/identity/user-login", {{"email", email}, {"password", kPassword}});
    EXPECT_EQ(login.status, 200) << login.body.dump();
    SignedInUser user;
    user.email = email;
    user.accessToken = login.body.value("accessToken", "");
    user.refreshToken = login.body.value("refreshToken", "");
    user.userId = user.accessToken.empty() ? "" : claims(user.accessToken).value("sub", "");
    return user;
  }

 private:
  qv_testing::EmulatorProcess& _emulator;
};

}  // namespace emulator_test
