// Registration, verification, sign-in and the password operations against the local emulator.
#include <gtest/gtest.h>

#include <vector>

#include "core/accounts/identity_fixture.h"
#include "quorvel/authentication/state/login_bloc.h"
#include "quorvel/user/repos/user_repo_provider.h"
#include "quorvel/user/state/registration_bloc.h"

namespace quorvel_test {
namespace {

using quorvel::LoginBloc;
using quorvel::LoginState;
using quorvel::RegistrationBloc;
using quorvel::RegistrationState;
using quorvel::UserRepoProvider;
using quorvel::testing::waitUntil;

class UserAccountsTest : public IdentityTest {
 protected:
  UserRepoProvider users{*vyrd};
};

TEST_F(UserAccountsTest, RepositoryTurnsEveryAnswerIntoItsResultValue) {
  EXPECT_EQ(users.createUser("ann@example.com", kPassword, "1"),
            (std::pair<std::string, std::string>{"200", "ann@example.com"}));
  EXPECT_EQ(users.createUser("ann@example.com", kPassword, "2").first, "SRV_10007");
  EXPECT_EQ(users.createUser("bad", kPassword, "3").first, "SRV_10015");
  EXPECT_EQ(users.createUser("x@example.com", "weak", "4").first, "SRV_10014");
  // A request failing its own validity check never reaches the service.
  EXPECT_EQ(users.createUser("", kPassword, "5").first, "500");

  EXPECT_EQ(users.verifyEmailAccount("ann@example.com", "000000"), "SRV_10416");
  EXPECT_TRUE(users.resendVerificationCode("ann@example.com"));
  auto code = emulator.latestCode("ann@example.com", "verification");
  ASSERT_TRUE(code);
  EXPECT_EQ(users.verifyEmailAccount("ann@example.com", *code), "success");
  EXPECT_FALSE(users.resendVerificationCode("ann@example.com"));  // already verified

  emulator.stop();
  EXPECT_EQ(users.createUser("cy@example.com", kPassword, "6").first, "500");
  EXPECT_EQ(users.verifyEmailAccount("ann@example.com", "123456"), "500");
  EXPECT_FALSE(users.verifyEmailForResetPassword("ann@example.com"));
}

TEST_F(UserAccountsTest, ResetPasswordReadsTheCodeAsANumber) {
  registerUser("rae@example.com");
  ASSERT_TRUE(users.verifyEmailForResetPassword("rae@example.com"));
  auto code = emulator.latestCode("rae@example.com", "reset");
  ASSERT_TRUE(code);
  EXPECT_EQ(users.resetPassword("rae@example.com", "12ab56", "N3w#Password1"), "500");
  EXPECT_EQ(users.resetPassword("rae@example.com", "", "N3w#Password1"), "500");
  const std::string wrong = *code == "999999" ? "999998" : "999999";
  EXPECT_EQ(users.resetPassword("rae@example.com", wrong, "N3w#Password1"), "SRV_10418");
  // A code with a leading zero still matches.
  EXPECT_EQ(users.resetPassword("rae@example.com", "0" + *code, "N3w#Password1"), "success");
  EXPECT_NO_THROW(
      vyrd->authenticationManager().authenticateUser({"rae@example.com", "N3w#Password1"}));
}

TEST_F(UserAccountsTest, ChangePasswordNeedsTheSessionAndTheRightCurrentPassword) {
  registerUser("cho@example.com");
  EXPECT_EQ(users.changePassword("N3w#Password1", kPassword), "UnAuthorised");
  signIn("cho@example.com");
  const std::string wrongOld = users.changePassword("N3w#Password1", "Wr0ng#Password");
  EXPECT_NE(wrongOld, "success");
  EXPECT_NE(wrongOld, "UnAuthorised");
  EXPECT_EQ(users.changePassword("N3w#Password1", kPassword), "success");
  emulator.setFaults({{"unauthorizedOnCall", 1}});
  EXPECT_EQ(users.changePassword("An0ther#Password", "N3w#Password1"), "UnAuthorised");
}

TEST(RegistrationInputTest, FormIsSendableOnlyWithAGoodAddressAStrongTrimmedAndConfirmedPassword) {
  struct Case {
    const char* email;
    const char* password;
    const char* confirm;
    bool valid;
  } cases[] = {
      {"a@example.com", "Abcdefg#1x", "Abcdefg#1x", true},     // ten characters
      {"a@example.com", "Abcdef#1x", "Abcdef#1x", false},      // nine: weak
      {"a@example.com", " Abcdefg#1x", " Abcdefg#1x", false},  // leading space
      {"a@example.com", "Abcdefg#1x ", "Abcdefg#1x ", false},  // trailing space
      {"a@example.com", "Abcdefg#1x", "", false},
      {"a@example.com", "Abcdefg#1x", "Abcdefg#1y", false},
      {"not-an-address", "Abcdefg#1x", "Abcdefg#1x", false},
      {"", "Abcdefg#1x", "Abcdefg#1x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegistrationBloc::isValidInput(c.email, c.password, c.confirm), c.valid)
        << c.email << " / '" << c.password << "' / '" << c.confirm << "'";
  }
}

class RegistrationBlocTest : public UserAccountsTest {
 protected:
  RegistrationBlocTest()
      : bloc(
            users, [this](const std::string& e) { events.push_back(e); },
            [this] { return ++now; }) {
    bloc.listen(nullptr, [this](const RegistrationState& s) { states.push_back(s); });
  }
  bool waitFor(RegistrationState::Kind kind) {
    return waitUntil([&] { return !states.empty() && states.back().kind == kind; });
  }
  std::int64_t now = 1700000000000;
  std::vector<std::string> events;
  std::vector<RegistrationState> states;
  RegistrationBloc bloc;
};

TEST_F(RegistrationBlocTest, RegistersVerifiesAndResends) {
  using K = RegistrationState::Kind;
  bloc.add(quorvel::OnUserInputValidationEvent{"new@example.com", kPassword, kPassword});
  bloc.add(quorvel::OnUserInputValidationEvent{"new@example.com", kPassword, kPassword});
  ASSERT_EQ(states.size(), 1u);  // a repeated check publishes nothing
  EXPECT_TRUE(states.back().isRegistrationEnabled);

  bloc.add(quorvel::RegisterEvent{"new@example.com", kPassword});
  ASSERT_TRUE(waitFor(K::RegistrationSuccessState));
  EXPECT_EQ(states[1].kind, K::RegistrationRequestedState);
  EXPECT_EQ(states.back().email, "new@example.com");
  EXPECT_EQ(events, std::vector<std::string>{"user_registered"});

  bloc.add(quorvel::RegisterEvent{"new@example.com", kPassword});
  ASSERT_TRUE(waitFor(K::RegistrationErrorState));
  EXPECT_EQ(states.back().errorCode, "SRV_10007");
  // Every attempt sends its own user name: the clock's milliseconds.
  EXPECT_EQ(now, 1700000000002);

  bloc.add(quorvel::ValidateSecretCodeEvent{"12345"});
  EXPECT_FALSE(bloc.state().isVerifyEnabled);
  bloc.add(quorvel::ValidateSecretCodeEvent{"123456"});
  EXPECT_TRUE(bloc.state().isVerifyEnabled);

  bloc.add(quorvel::VerifyCodeEvent{"new@example.com", "000000"});
  ASSERT_TRUE(waitFor(K::VerifyAccountState));
  EXPECT_EQ(states.back().verificationResult, "SRV_10416");

  bloc.add(quorvel::EnableResendSecretCodeEvent{false});
  EXPECT_EQ(bloc.state().kind, K::EnableResendSecretCodeState);
  EXPECT_FALSE(bloc.state().canResend);
  bloc.add(quorvel::RequestNewSecretCodeEvent{"new@example.com"});
  ASSERT_TRUE(waitFor(K::VerifyAccountState));
  EXPECT_TRUE(states.back().isCodeResent);
  EXPECT_FALSE(states.back().verificationResult);

  auto code = emulator.latestCode("new@example.com", "verification");
  ASSERT_TRUE(code);
  bloc.add(quorvel::VerifyCodeEvent{"new@example.com", QString::fromStdString(*code)});
  ASSERT_TRUE(waitUntil([&] { return bloc.state().verificationResult == "success"; }));
}

class LoginBlocTest : public IdentityTest {
 protected:
  LoginBlocTest()
      : bloc(repo, {[this](const std::string& id) { userIds.push_back(id); },
                    [this](const std::string& e) { events.push_back(e); }}) {}
  bool login(const char* email, const char* password) {
    bloc.add(quorvel::LoginUserEvent{email, password});
    return waitUntil([&] { return !bloc.isBusy(); });
  }
  vyrd::AuthenticationRepo repo{*vyrd};
  std::vector<std::string> userIds, events;
  LoginBloc bloc;
};

TEST_F(LoginBlocTest, InputCheckPublishesOnlyChangesAndDoesNotTrim) {
  struct Case {
    const char* email;
    const char* password;
    bool enabled;
  } cases[] = {{"a@example.com", "x", true},
               {"a@example.com", "   ", true},
               {"a@example", "secret", false},
               {"a@example.com", "", false},
               {"", "secret", false}};
  for (const auto& c : cases) {
    bloc.add(quorvel::LoginInputValidationEvent{c.email, c.password});
    EXPECT_EQ(bloc.state().isLoginEnabled, c.enabled) << c.email << " '" << c.password << "'";
  }
}

TEST_F(LoginBlocTest, OutcomesOfASignIn) {
  using K = LoginState::Kind;
  registerUser("pat@example.com");
  registerUser("unv@example.com", /*verify=*/false);
  store->add("ec", "key");

  ASSERT_TRUE(login("pat@example.com", "Wr0ng#Password"));
  EXPECT_EQ(bloc.state().kind, K::LoginFailureState);
  ASSERT_TRUE(login("unv@example.com", kPassword));
  EXPECT_EQ(bloc.state().kind, K::LoginUnverifiedState);
  EXPECT_EQ(bloc.state().email, "unv@example.com");
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(login("pat@example.com", kPassword));
  EXPECT_EQ(bloc.state().kind, K::LoginSuccessState);
  EXPECT_FALSE(bloc.state().withoutCatalogueKey);
  EXPECT_EQ(events, std::vector<std::string>{"login_in"});
  EXPECT_EQ(userIds, std::vector<std::string>{*store->get("user_id")});
}

TEST_F(LoginBlocTest, SignInWithoutACatalogueKeyIsReported) {
  registerUser("nok@example.com");
  store->add("sk", "no-such-secret");
  ASSERT_TRUE(login("nok@example.com", kPassword));
  EXPECT_EQ(bloc.state().kind, LoginState::Kind::LoginSuccessState);
  EXPECT_TRUE(bloc.state().withoutCatalogueKey);
}

}  // namespace
}  // namespace quorvel_test
