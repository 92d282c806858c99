#include <gtest/gtest.h>

#include "vyrd/http/http.h"
#include "vyrd/image/image_manager.h"
#include "vyrd/utils/encoding.h"
#include "vyrd/utils/json_text.h"
#include "vyrd/utils/jwt.h"

namespace vyrd {
namespace {

TEST(JsonTextTest, MembersReadAsText) {
  Json answer =
      Json::parse(R"({"s":"x","i":42,"f":1.5,"t":true,"n":null,"a":[1,"b"],"o":{"k":1}})");
  const std::pair<const char*, const char*> cases[] = {
      {"s", "x"},    {"i", "42"},        {"f", "1.5"},       {"t", "true"},
      {"n", "null"}, {"a", "[1,\"b\"]"}, {"o", "{\"k\":1}"}, {"absent", "null"},
  };
  for (const auto& [name, text] : cases) EXPECT_EQ(memberText(answer, name), text) << name;
  EXPECT_EQ(memberText(Json::array(), "s"), "null");
}

TEST(EncodingTest, Base64RoundTripsAndRefusesMalformedText) {
  for (const std::string& bytes :
       std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)}) {
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
  }
  EXPECT_EQ(base64Encode("ab?"), "YWI/");
  EXPECT_EQ(base64UrlDecode("YWI_"), "ab?");
  EXPECT_THROW(base64Decode("YWI"), std::invalid_argument);
  EXPECT_THROW(base64Decode("YW!/"), std::invalid_argument);
}

TEST(EncodingTest, PathValuesStayOneSegmentAndAreNamedInTheShownUrl) {
  auto url = UrlBuilder("https://h/identity/user")
                 .text("/users/")
                 .param("userId", "../a b/?x#")
                 .text("/change-password")
                 .build();
  EXPECT_EQ(url.url, "https://h/identity/user/users/..%2Fa%20b%2F%3Fx%23/change-password");
  EXPECT_EQ(url.shown, "https://h/identity/user/users/{userId}/change-password");
  EXPECT_EQ(UrlBuilder("https://h").text("/images/").param("imageId", "abc-1_2.~").build().url,
            "https://h/images/abc-1_2.~");
}

TEST(JwtTest, ClaimsOfTheMiddlePart) {
  // {"sub":"u-1","exp":1700000000}
  auto claims = jwtClaims("e30.eyJzdWIiOiJ1LTEiLCJleHAiOjE3MDAwMDAwMDB9.sig");
  EXPECT_EQ(memberText(claims, "sub"), "u-1");
  EXPECT_EQ(memberText(claims, "exp"), "1700000000");
  for (const char* bad : {"", "null", "a.b", "a.b.c.d", "e30.bm90IGpzb24.sig", "e30.WzFd.sig"}) {
    EXPECT_THROW(jwtClaims(bad), std::invalid_argument) << bad;
  }
}

TEST(JsonDepthTest, NestingIsCountedOutsideStringsOnly) {
  const auto nested = [](std::size_t levels, const std::string& inner = "1") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
  };
  const struct {
    std::string text;
    bool tooDeep;
  } cases[] = {
      {nested(kMaxJsonDepth), false},
      {nested(kMaxJsonDepth + 1), true},
      {"{\"a\":" + nested(kMaxJsonDepth - 1) + "}", false},
      {"{\"a\":" + nested(kMaxJsonDepth) + "}", true},
      // Brackets in strings, escaped quotes included, are text.
      {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", false},
      // Closed levels are not counted twice.
      {nested(kMaxJsonDepth) + "," + nested(kMaxJsonDepth), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nestedDeeperThan(c.text), c.tooDeep) << c.text.substr(0, 80);
  }
}

TEST(JwtTest, DeepPayloadIsRefusedWithoutParsing) {
  const std::string payload = "{\"sub\":" + std::string(70000, '[') + std::string(70000, ']') + "}";
  std::string part = base64Encode(payload);
  for (char& c : part) c = c == '+' ? '-' : c == '/' ? '_' : c;
  part.erase(part.find_last_not_of('=') + 1);
  const std::string token = "e30." + part + ".sig";
  EXPECT_THROW(jwtClaims(token), std::invalid_argument);
}

TEST(UrlOriginTest, SchemeAndAuthorityOnly) {
  EXPECT_EQ(urlOrigin("HTTPS://Host:8443/images/x?y"), "https://host:8443");
  EXPECT_EQ(urlOrigin("https://host:8443"), "https://host:8443");
  EXPECT_NE(urlOrigin("https://host:8443@evil.example/x"), "https://host:8443");
  EXPECT_EQ(urlOrigin("/relative"), "");
}

}  // namespace
}  // namespace vyrd
