// The e-mail verification dialog: the six-digit code, the resend link locked for 30 s after
// each use, and the success panel. It runs on a registration holder of its own.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "quorvel/shared/widgets/resend_code_count_down.h"
#include "quorvel/shell/widgets/shell_context.h"
#include "quorvel/user/state/registration_bloc.h"

class QStackedLayout;
class QWidget;

namespace quorvel {

class FloatingLabelTextFormField;
class SpinnerButton;
class AccountDialog;

class VerifyAccount : public QDialog {
  Q_OBJECT

 public:
  VerifyAccount(const ShellContext& shell, UserRepoProvider& repo, std::optional<QString> email,
                bool isFromLogin, QWidget* parent = nullptr);
  ~VerifyAccount() override;

  RegistrationBloc& bloc() { return *_bloc; }
  CodeCountdown& countdown() { return *_countdown; }
  // The latches: once verified, always verified; the resend link follows the last
  // EnableResendSecretCodeState.
  bool isVerified(const RegistrationState& state);
  bool isResendCodeEnabled(const RegistrationState& state);

  // The message under the code field for a verification answer; empty when none.
  static QString codeMessage(const RegistrationState& state);

 private:
  QWidget* buildCodeEntry();
  void build(const RegistrationState& state);
  void resend();
  void backToLogin();

  ShellContext _shell;
  std::optional<QString> _email;
  bool _isFromLogin;
  std::unique_ptr<RegistrationBloc> _bloc;
  CodeCountdown* _countdown;
  bool _verified = false;
  bool _resendEnabled = true;
  QStackedLayout* _pages = nullptr;
  FloatingLabelTextFormField* _code = nullptr;
  QWidget* _countdownView = nullptr;
  QWidget* _resendLine = nullptr;
  SpinnerButton* _verifyButton = nullptr;
};

}  // namespace quorvel
