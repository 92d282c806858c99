// The forgotten-password dialog: the e-mail step, the code and new-password step, and the
// success step, all following the app-wide forgotten-password holder.
#pragma once

#include <QSet>

#include "quorvel/shared/widgets/resend_code_count_down.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "quorvel/user/state/forgot_password_cubit.h"

class QVBoxLayout;

namespace quorvel {

class FloatingLabelTextFormField;
class OutlinedTextField;

class ForgotPasswordDialog : public AccountDialog {
  Q_OBJECT

 public:
  ForgotPasswordDialog(const ShellContext& shell, ForgotPasswordCubit& cubit,
                       QWidget* parent = nullptr);

  CodeCountdown& countdown() { return *_countdown; }

 private:
  QWidget* buildEmailStep();
  QWidget* buildNewPasswordStep();
  QWidget* backToLogin(QWidget* parent);
  void build(const ForgotPasswordState& state);
  void showStep(int index);
  void edited(OutlinedTextField* field);
  void resend();

  ShellContext _shell;
  ForgotPasswordCubit& _cubit;
  CodeCountdown* _countdown;
  QVBoxLayout* _steps = nullptr;
  FloatingLabelTextFormField* _email = nullptr;
  SpinnerButton* _sendButton = nullptr;
  QLabel* _codeSentTo = nullptr;
  FloatingLabelTextFormField* _code = nullptr;
  FloatingLabelTextFormField* _password = nullptr;
  FloatingLabelTextFormField* _confirm = nullptr;
  QWidget* _countdownView = nullptr;
  QWidget* _resendLine = nullptr;
  SpinnerButton* _resetButton = nullptr;
  // Fields show their messages once the user has edited them.
  QSet<OutlinedTextField*> _edited;
  std::optional<ForgotPasswordEnum> _shownStep;
};

}  // namespace quorvel
