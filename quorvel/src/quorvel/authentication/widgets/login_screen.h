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

class AppState;
class CustomTextFormField;
class CustomSwitch;
class SpinnerButton;

class UnverifiedUserDialog : public AccountDialog {
  Q_OBJECT

 public:
  UnverifiedUserDialog(std::function<void()> onVerify, QWidget* parent = nullptr);
};

class LoginScreen : public QWidget {
  Q_OBJECT

 public:
  LoginScreen(const ShellContext& shell, AppState& appState, QWidget* parent = nullptr);
  ~LoginScreen() override;

  LoginBloc& bloc() { return *_bloc; }

 private:
  QWidget* buildForm(QWidget* parent);
  void onState(const LoginState& state);
  void build(const LoginState& state);
  void submit();
  void sendInputCheck();
  void openVerification(const QString& email);

  ShellContext _shell;
  AppState& _appState;
  std::unique_ptr<LoginBloc> _bloc;
  CustomTextFormField* _email = nullptr;
  CustomTextFormField* _password = nullptr;
  CustomSwitch* _rememberMe = nullptr;
  SpinnerButton* _loginButton = nullptr;
};

}  // namespace quorvel
