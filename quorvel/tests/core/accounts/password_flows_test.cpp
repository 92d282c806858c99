// The forgotten-password and change-password holders against the local emulator.
#include <gtest/gtest.h>

#include <vector>

#include "core/accounts/identity_fixture.h"
#include "quorvel/user/state/change_password_cubit.h"
#include "quorvel/user/state/forgot_password_cubit.h"

namespace quorvel_test {
namespace {

using quorvel::ChangePasswordCubit;
using quorvel::ChangePasswordState;
using quorvel::ForgotPasswordCubit;
using quorvel::ForgotPasswordEnum;
using quorvel::ForgotPasswordState;
using quorvel::testing::waitUntil;

constexpr const char* kNewPassword = "N3w#Password1";

class ForgotPasswordTest : public IdentityTest {
 protected:
  ForgotPasswordTest() {
    cubit.listen(nullptr, [this](const ForgotPasswordState& s) { states.push_back(s); });
  }
  bool settled() {
    return waitUntil(
        [&] { return cubit.state().kind == ForgotPasswordState::Kind::ForgotPasswordState; });
  }
  quorvel::UserRepoProvider users{*vyrd};
  std::vector<std::string> events;
  ForgotPasswordCubit cubit{users, [this](const std::string& e) { events.push_back(e); }};
  std::vector<ForgotPasswordState> states;
};

TEST_F(ForgotPasswordTest, ResetsThePasswordWithACodeFromTheOutbox) {
  registerUser("fay@example.com");
  cubit.loadState();
  cubit.updateEmail("nobody@example.com");
  cubit.sendCodeToEmail();
  EXPECT_EQ(cubit.state().kind, ForgotPasswordState::Kind::EmailVerificationRequestedState);
  ASSERT_TRUE(settled());
  EXPECT_EQ(cubit.state().emailVerificationResult, false);
  EXPECT_EQ(cubit.state().forgotPasswordEnum, ForgotPasswordEnum::reEnterEmail);

  cubit.updateEmail("fay@example.com");
  EXPECT_FALSE(cubit.state().emailVerificationResult);  // one-shot: gone with the next edit
  cubit.sendCodeToEmail();
  ASSERT_TRUE(settled());
  EXPECT_EQ(cubit.state().forgotPasswordEnum, ForgotPasswordEnum::setNewPassword);
  EXPECT_EQ(cubit.state().isResendEnabled, true);

  // A resend clears the code and locks the link; its answer changes nothing.
  cubit.updateVerificationCode("12");
  cubit.sendCodeToEmail(/*isResendVerificationCode=*/true);
  EXPECT_EQ(cubit.state().verificationCode, "");
  EXPECT_EQ(cubit.state().isResendEnabled, false);
  ASSERT_TRUE(waitUntil([&] { return emulator.outbox("fay@example.com").size() == 3; }));
  const auto code = emulator.latestCode("fay@example.com", "reset");
  ASSERT_TRUE(code);

  cubit.updatePassword(kNewPassword);
  cubit.updateConfirmedPassword(kNewPassword);
  cubit.updateVerificationCode("12345");
  EXPECT_FALSE(ForgotPasswordCubit::isNewPasswordStepComplete(cubit.state()));
  const QString wrong = *code == "999999" ? "999998" : "999999";
  cubit.updateVerificationCode(wrong);
  EXPECT_TRUE(ForgotPasswordCubit::isNewPasswordStepComplete(cubit.state()));
  cubit.resetPassword();
  ASSERT_TRUE(settled());
  EXPECT_EQ(cubit.state().resetPasswordResult, "SRV_10418");
  EXPECT_EQ(ForgotPasswordCubit::codeMessage(cubit.state()),
            "The code you entered is incorrect. Please try again.");
  EXPECT_EQ(ForgotPasswordCubit::newPasswordMessage(cubit.state()), "");
  EXPECT_TRUE(events.empty());

  cubit.updateVerificationCode(QString::fromStdString(*code));
  cubit.resetPassword();
  ASSERT_TRUE(settled());
  EXPECT_EQ(cubit.state().forgotPasswordEnum, ForgotPasswordEnum::passwordResetSuccess);
  EXPECT_EQ(events, std::vector<std::string>{"reset_password"});
}

TEST_F(ForgotPasswordTest, AnAnswerToARequestOfAnEarlierOpeningIsIgnored) {
  registerUser("late@example.com");
  cubit.updateEmail("late@example.com");
  cubit.sendCodeToEmail();
  cubit.loadState();  // the dialog was closed and opened again before the answer came
  waitForRequests();
  EXPECT_TRUE(emulator.latestCode("late@example.com", "reset"));
  EXPECT_EQ(cubit.state(), ForgotPasswordCubit::initialState());
}

TEST(ForgotPasswordMessagesTest, AnswerAndRuleMessagesPerField) {
  const QString weak =
      "Include a number, a symbol, an uppercase and a lowercase letter with at least 10 characters";
  struct Case {
    std::optional<QString> password;
    std::optional<QString> result;
    QString newPasswordMessage;
    bool codeError;
  } cases[] = {
      {std::nullopt, std::nullopt, "Please enter Password", false},
      {"short#1A", std::nullopt, weak, false},
      {" " + QString(kNewPassword), std::nullopt, "Password cannot start or end with spaces",
       false},
      {kNewPassword, std::nullopt, "", false},
      {kNewPassword, "SRV_10417", "", true},
      {kNewPassword, "SRV_10419", "", true},
      {kNewPassword, "SRV_10010", "Password is missing", false},
      {kNewPassword, "SRV_10014", weak, false},
      {kNewPassword, "500", "Invalid credentials entered", false},
  };
  for (const auto& c : cases) {
    ForgotPasswordState s;
    s.password = c.password;
    s.verificationCode = "123456";
    s.resetPasswordResult = c.result;
    EXPECT_EQ(ForgotPasswordCubit::newPasswordMessage(s), c.newPasswordMessage)
        << c.password.value_or("-").toStdString() << " " << c.result.value_or("-").toStdString();
    EXPECT_EQ(!ForgotPasswordCubit::codeMessage(s).isEmpty(), c.codeError);
  }
  // A blank at the start fails the field's rule but not the button's condition.
  ForgotPasswordState s;
  s.password = s.confirmedPassword = " " + QString(kNewPassword);
  s.verificationCode = "123456";
  EXPECT_TRUE(ForgotPasswordCubit::isNewPasswordStepComplete(s));
}

TEST(ChangePasswordMessagesTest, EveryAnswerLandsUnderItsField) {
  struct Case {
    const char* result;
    QString oldMessage;
    QString newMessage;
  } cases[] = {
      {"IDP_10008", "Incorrect existing password", ""},
      {"SRV_10001", "Invalid user", ""},
      {"SRV_10062", "Invalid user", ""},
      {"SRV_10010", "", "Password is missing"},
      {"IDP_10011", "", "Maximum Number of Attempts Reached"},
      {"500", "Invalid credentials entered", "Invalid credentials entered"},
  };
  for (const auto& c : cases) {
    ChangePasswordState s;
    s.oldPassword = s.password = kNewPassword;
    s.resetPasswordResult = c.result;
    EXPECT_EQ(ChangePasswordCubit::oldPasswordMessage(s), c.oldMessage) << c.result;
    EXPECT_EQ(ChangePasswordCubit::newPasswordMessage(s), c.newMessage) << c.result;
  }
}

class ChangePasswordTest : public IdentityTest {
 protected:
  bool settled() {
    return waitUntil([&] {
      return !cubit.state().isRequested() ||
             cubit.state().is(ChangePasswordState::Kind::UnAuthorisedState);
    });
  }
  quorvel::UserRepoProvider users{*vyrd};
  ChangePasswordCubit cubit{users};
};

TEST_F(ChangePasswordTest, WrongCurrentPasswordThenSuccessThenLostSession) {
  registerUser("cp@example.com");
  signIn("cp@example.com");
  cubit.updateOldPassword("Wr0ng#Password");
  cubit.updatePassword(kNewPassword);
  cubit.updateConfirmedPassword(QString(kNewPassword) + "x");
  EXPECT_FALSE(ChangePasswordCubit::isFormComplete(cubit.state()));
  cubit.updateConfirmedPassword(kNewPassword);
  EXPECT_TRUE(ChangePasswordCubit::isFormComplete(cubit.state()));
  cubit.resetPassword();
  EXPECT_TRUE(cubit.state().is(ChangePasswordState::Kind::ChangePasswordRequestedState));
  ASSERT_TRUE(settled());
  ASSERT_TRUE(cubit.state().resetPasswordResult);
  EXPECT_NE(*cubit.state().resetPasswordResult, "success");
  EXPECT_FALSE(ChangePasswordCubit::oldPasswordMessage(cubit.state()).isEmpty());

  cubit.updateOldPassword(kPassword);
  EXPECT_FALSE(cubit.state().resetPasswordResult);
  cubit.resetPassword();
  ASSERT_TRUE(settled());
  EXPECT_EQ(cubit.state().resetPasswordResult, "success");

  emulator.setFaults({{"unauthorizedOnCall", 1}});
  cubit.updateOldPassword(kNewPassword);
  cubit.updatePassword("An0ther#Password");
  cubit.updateConfirmedPassword("An0ther#Password");
  cubit.resetPassword();
  ASSERT_TRUE(
      waitUntil([&] { return cubit.state().is(ChangePasswordState::Kind::UnAuthorisedState); }));
  EXPECT_EQ(cubit.state().password, "");
}

}  // namespace
}  // namespace quorvel_test
