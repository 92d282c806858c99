#include <gtest/gtest.h>

#include "vyrd/configuration/configuration.h"
#include "vyrd/errors/errors.h"
#include "vyrd/http/http.h"
#include "vyrd/http/http_certificates.h"

namespace vyrd {
namespace {

TEST(ErrorTextTest, TextFormsAreExact) {
  EXPECT_STREQ(InvalidParameterException("HTTP", "appClientId cannot be empty.").what(),
               "HTTP threw a InvalidParameterException: \nappClientId cannot be empty.");
  EXPECT_STREQ(
      UnauthorizedException("ProfileManager", "Logout requires being authenticated.").what(),
      "ProfileManager threw a UnauthorizedException: \nLogout requires being authenticated.");
  EXPECT_STREQ(OperationException("AuthenticationManager", "m").what(),
               "AuthenticationManager threw a OperationException: \nm");
  EXPECT_STREQ(BaseException("T", "m").what(), "T threw a BaseException: \nm");
  EXPECT_EQ(InvalidRequestException("AuthenticateUserRequest", "missing password").toString(),
            "InvalidRequestException { \n\t thrower: AuthenticateUserRequest \n\t message: missing "
            "password } \n");
  HttpRequestError error("HTTP", "https://h/profiles/{userId}", "GET", 404, "null", "SRV_10020",
                         "Not Found");
  EXPECT_EQ(error.toString(),
            "HttpRequestError:\n\t thrower: HTTP\n\t url: https://h/profiles/{userId}\n\t method: "
            "GET\n\t statusCode: 404\n\t serviceMessage: null\n\t errorCode: SRV_10020\n\t "
            "errorMessage: Not Found\n");
  EXPECT_EQ(std::string(error.what()), error.toString());
}

TEST(ConfigurationTest, EnvironmentNamesAreExact) {
  const std::map<std::string, std::string> urls = {{"prod", "https://127.0.0.1:1/identity/"},
                                                   {"sandbox", "https://127.0.0.1:2/identity"}};
  for (const char* name : {"Prod", "PROD", "production", ""}) {
    try {
      Configuration::load(name, "app", urls, "");
      FAIL() << name;
    } catch (const InvalidParameterException& e) {
      EXPECT_EQ(e.thrower(), "Configuration");
      EXPECT_EQ(e.message(), "Incorrect environment passed.");
    }
  }
  // A known environment that the settings give no address for is refused as well.
  EXPECT_THROW(Configuration::load("dev", "app", urls, ""), InvalidParameterException);

  auto prod = Configuration::load("prod", "app", urls, "pem");
  EXPECT_EQ(prod.appClientId, "app");
  EXPECT_EQ(prod.corporateRootPem, "pem");
  // No trailing slash, every service under the environment's identity address.
  EXPECT_EQ(prod.authenticationManagementServiceUrl.rfind("https://127.0.0.1:1/identity/", 0), 0u);
  EXPECT_NE(prod.authenticationManagementServiceUrl.back(), '/');
  EXPECT_EQ(Configuration::load("sandbox", "app", urls, "")
                .userManagementServiceUrl.rfind("https://127.0.0.1:2/identity/", 0),
            0u);
}

TEST(ConfigurationTest, TextFormListsTwelveUrlsButNeverTheClientIdOrSecretService) {
  auto c = Configuration::forIdentityBase("https://h/id", "zc5x8wemh2ky07dqf3bnua6tiv", "");
  c.secretManagementServiceUrl = "https://secret.example/only-here";
  std::string text = c.toString();
  EXPECT_EQ(text.rfind("Configuration {\n\tapplicationManagementServiceUrl: ", 0), 0u);
  EXPECT_NE(text.find("\n\tuserConsentManagementServiceUrl: " + c.userConsentManagementServiceUrl +
                      "\n}"),
            std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
  EXPECT_EQ(text.find("zc5x8wemh2ky07dqf3bnua6tiv"), std::string::npos);
  EXPECT_EQ(text.find("secret.example"), std::string::npos);
}

TEST(HttpConstructionTest, EmptyAppClientIdAndBadCorporateRootAreRefused) {
  const std::string root = HttpCertificates::publicRootPems().front();
  try {
    HTTP http("", root);
    FAIL();
  } catch (const InvalidParameterException& e) {
    EXPECT_EQ(e.thrower(), "HTTP");
    EXPECT_EQ(e.message(), "appClientId cannot be empty.");
  }
  EXPECT_THROW(HTTP("app", ""), InvalidParameterException);
  EXPECT_THROW(HTTP("app", "not a certificate"), InvalidParameterException);
  // Two certificates in the corporate slot would widen the pinned set.
  EXPECT_THROW(HTTP("app", root + root), InvalidParameterException);
  HTTP http("app", root);
  EXPECT_EQ(http.defaultHeaders(), (HttpHeaders{{"appClientId", "app"}}));
}

TEST(HttpCertificatesTest, FivePublicRootsThenTheCorporateOne) {
  const std::string corporate = HttpCertificates::publicRootPems().back();
  auto list = HttpCertificates::allowedCertificates(corporate);
  ASSERT_EQ(list.size(), 6u);
  // Base64 text lengths of the four cloud roots and the services root, in pinning order.
  const std::size_t lengths[] = {1584, 2512, 876, 984, 1900};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i].size(), lengths[i]) << i;
  EXPECT_EQ(list[5], list[4]);
  auto bundle = HttpCertificates::trustedRootsPem(corporate);
  std::size_t count = 0;
  for (auto at = bundle.find("BEGIN CERTIFICATE"); at != std::string::npos;
       at = bundle.find("BEGIN CERTIFICATE", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 6u);
}

}  // namespace
}  // namespace vyrd
