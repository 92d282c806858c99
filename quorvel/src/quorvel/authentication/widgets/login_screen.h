// The sign-in page: e-mail and password, the links to registration and the forgotten-password
// dialog, and the offer of a new verification code to an unverified user.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "quorvel/authentication/state/login_bloc.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

class CustomTextFormField;
class CustomSwitch;
class ForgotPasswordCubit;
class RegistrationBloc;
class SpinnerButton;

class UnverifiedUserDialog : public AccountDialog {
  Q_OBJECT

 public:
  UnverifiedUserDialog(std::function<void()> onVerify, QWidget* parent = nullptr);
};

class LoginScreen : public QWidget {
  Q_OBJECT

 public:
  // Makes the e-mail verification dialog for `email` with `parent`; the screen opens it.
  using VerifyAccountFactory = std::function<QDialog*(const QString& email, QWidget* parent)>;

  // `registration` is asked for a new code before the verification opens.
  LoginScreen(const ShellContext& shell, vyrd::AuthenticationRepo& auth,
              ForgotPasswordCubit& forgotPassword, RegistrationBloc& registration,
              VerifyAccountFactory verifyAccount, QWidget* parent = nullptr);
  ~LoginScreen() override;

  LoginBloc& bloc() { return *_bloc; }

 protected:
  // The page opens in the address field, ready for typing.
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildForm(QWidget* parent);
  void onState(const LoginState& state);
  void build(const LoginState& state);
  void submit();
  void sendInputCheck();
  void openVerification(const QString& email);

  ShellContext _shell;
  ForgotPasswordCubit& _forgotPassword;
  RegistrationBloc& _registration;
  VerifyAccountFactory _verifyAccount;
  std::unique_ptr<LoginBloc> _bloc;
  CustomTextFormField* _email = nullptr;
  CustomTextFormField* _password = nullptr;
  CustomSwitch* _rememberMe = nullptr;
  SpinnerButton* _loginButton = nullptr;
};

}  // namespace quorvel
