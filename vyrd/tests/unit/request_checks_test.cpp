#include <gtest/gtest.h>

#include <functional>

#include "vyrd/authentication/authentication_records.h"
#include "vyrd/consent_option/consent_option_records.h"
#include "vyrd/errors/errors.h"
#include "vyrd/image/image_records.h"
#include "vyrd/profile/profile_records.h"
#include "vyrd/secret/secret_records.h"
#include "vyrd/user/user_records.h"
#include "vyrd/user_consent/user_consent_records.h"

namespace vyrd {
namespace {

struct CheckCase {
  const char* name;
  std::function<bool()> check;
  const char* thrower;  // nullptr: the request is valid
  const char* message;
};

TEST(RequestChecksTest, FirstFailingCheckThrowsItsMessage) {
  const Json someProfile = {{"firstName", "A"}};
  const CheckCase cases[] = {
      {"app login without id",
       [] {
         return AuthenticateClientAppRequest{{}, "s"}.isValid();
       },
       "AuthenticateClientAppRequest", "missing client id"},
      {"app login without secret",
       [] {
         return AuthenticateClientAppRequest{"c", {}}.isValid();
       },
       "AuthenticateClientAppRequest", "missing client secret"},
      {"app login with empty texts",
       [] {
         return AuthenticateClientAppRequest{"", ""}.isValid();
       },
       nullptr, nullptr},
      {"user login checks the password first",
       [] {
         return AuthenticateUserRequest{"", ""}.isValid();
       },
       "AuthenticateUserRequest", "missing password"},
      {"user login without email",
       [] {
         return AuthenticateUserRequest{"", "p"}.isValid();
       },
       "AuthenticateUserRequest", "missing email"},
      {"logout without email", [] { return LogoutUserRequest{""}.isValid(); }, "LogoutUserRequest",
       "missing email"},
      {"secret without key", [] { return SecretGetRequest{""}.isValid(); }, "SecretGetRequest",
       "missing secretKey"},
      {"create user without anything", [] { return UserCreateRequest{}.isValid(); },
       "UserCreateRequest", "email is missing"},
      {"create user without username",
       [] {
         return UserCreateRequest{"e", "", "p", "pw", "l"}.isValid();
       },
       "UserCreateRequest", "username is missing"},
      {"create user without password",
       [] {
         return UserCreateRequest{"e", "u", {}, {}, {}}.isValid();
       },
       "UserCreateRequest", "password is missing"},
      {"verify without email",
       [] {
         return UserVerifyRequest{{}, "1"}.isValid();
       },
       "UserVerifyRequest", "missing email"},
      {"verify without code",
       [] {
         return UserVerifyRequest{"e", ""}.isValid();
       },
       "UserVerifyRequest", "missing secret"},
      {"resend without email", [] { return UserResendVerificationRequest{""}.isValid(); },
       "UserResendVerificationRequest", "missing email"},
      {"reset without email",
       [] {
         return UserResetPasswordRequest{"", {}}.isValid();
       },
       "UserResetPasswordRequest", "missing email"},
      {"set password checks email first",
       [] {
         return UserSetPasswordRequest{"", 1, ""}.isValid();
       },
       "UserSetPasswordRequest", "missing email"},
      {"set password without password",
       [] {
         return UserSetPasswordRequest{"e", 1, ""}.isValid();
       },
       "UserSetPasswordRequest", "missing password"},
      {"change password checks the user id first",
       [] {
         return UserChangePasswordRequest{{}, "", ""}.isValid();
       },
       "UserChangePasswordRequest", "missing userId"},
      {"change password then the new password",
       [] {
         return UserChangePasswordRequest{"u", "", ""}.isValid();
       },
       "UserChangePasswordRequest", "missing newPassword"},
      {"change password then the old one",
       [] {
         return UserChangePasswordRequest{"u", "", "n"}.isValid();
       },
       "UserChangePasswordRequest", "missing oldPassword"},
      {"profile create with empty profile",
       [] {
         return ProfileCreateRequest{"developer", Json::object(), "u"}.isValid();
       },
       "ProfileCreateRequest", "profile cannot be empty"},
      {"profile get without user id",
       [] {
         return ProfileGetRequest{"", {}}.isValid();
       },
       "ProfileGetRequest", "missing userId"},
      {"profile get with no keys",
       [] {
         return ProfileGetRequest{"u", {}}.isValid();
       },
       "ProfileGetRequest", "profile cannot be empty"},
      {"profile update checks the user id first",
       [] {
         return ProfileUpdateRequest{"", "developer", Json::object()}.isValid();
       },
       "ProfileUpdateRequest", "missing userId"},
      {"profile update with empty profile",
       [] {
         return ProfileUpdateRequest{"u", "developer", Json::object()}.isValid();
       },
       "ProfileUpdateRequest", "profile cannot be empty"},
      {"profile update valid",
       [&] {
         return ProfileUpdateRequest{"u", "developer", someProfile}.isValid();
       },
       nullptr, nullptr},
      {"image without id", [] { return ImageGetRequest{""}.isValid(); }, "ImageGetRequest",
       "imageId cannot be empty"},
      {"upload in capitals",
       [] {
         return ImageUploadRequest{"photo.PNG", "f", "image/png"}.isValid();
       },
       "ImageUploadRequest", "extension not allowed, only use: gif, jpeg, jpg, png, svg"},
      {"upload without dot",
       [] {
         return ImageUploadRequest{"png", "f", {}}.isValid();
       },
       "ImageUploadRequest", "missing mimeType"},
      {"upload of a pdf",
       [] {
         return ImageUploadRequest{"a.png.pdf", "f", {}}.isValid();
       },
       "ImageUploadRequest", "extension not allowed, only use: gif, jpeg, jpg, png, svg"},
      {"upload without mime type",
       [] {
         return ImageUploadRequest{"photo.png", "f", {}}.isValid();
       },
       "ImageUploadRequest", "missing mimeType"},
      {"consents of no user", [] { return UserConsentGetRequest{""}.isValid(); },
       "UserConsentGetRequest", "missing userId"},
      {"no consents to record", [] { return UserConsentCreateRequest{}.isValid(); },
       "UserConsentCreateRequest", "data cannot be empty"},
      {"consent without option",
       [] {
         return UserConsentCreateRequest{{{"o1", 1, "on"}, {"", 1, "off"}}}.isValid();
       },
       "UserConsentData", "optionID missing"},
  };
  for (const auto& c : cases) {
    if (!c.thrower) {
      EXPECT_TRUE(c.check()) << c.name;
      continue;
    }
    try {
      c.check();
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const InvalidRequestException& e) {
      EXPECT_EQ(e.thrower, c.thrower) << c.name;
      EXPECT_EQ(e.message, c.message) << c.name;
    }
  }
}

TEST(BoolParsingTest, TrueOnlyForTrueInAnyCase) {
  EXPECT_TRUE(BoolParsing::parseBool("TRUE"));
  EXPECT_TRUE(BoolParsing::parseBool("tRuE"));
  for (const char* text : {"false", "1", "yes", "null", "", " true"}) {
    EXPECT_FALSE(BoolParsing::parseBool(text)) << text;
  }
}

}  // namespace
}  // namespace vyrd
