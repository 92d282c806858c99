#include "quorvel/authentication/widgets/forgot_password_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "quorvel/shared/validation/email_input.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/password_field.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/success_layout.h"

namespace quorvel {

using ForgotPasswordKind = ForgotPasswordState::Kind;

namespace {
std::optional<QString> messageOrNone(const QString& message) {
  if (message.isEmpty()) return std::nullopt;
  return message;
}
}  // namespace

ForgotPasswordDialog::ForgotPasswordDialog(const ShellContext& shell, ForgotPasswordCubit& cubit,
                                           QWidget* parent)
    : AccountDialog(parent, 0, 0),
      _shell(shell),
      _cubit(cubit),
      _countdown(new CodeCountdown(30, this)) {
  setObjectName("forgot_password_dialog");
  card()->setStyleSheet("QFrame#account_dialog_card { background: transparent; border: none; }");
  ForgotPasswordCubit* holder = &_cubit;
  _countdown->setOnCompleted([holder] { holder->enableResendVerificationCode(); });
  // One step shown at a time; a hidden step takes no room, so the dialog is as tall as the
  // step on show (a stacked layout would keep the tallest one's height for all).
  _steps = new QVBoxLayout();
  _steps->setContentsMargins(0, 0, 0, 0);
  cardLayout()->addLayout(_steps);
  _steps->addWidget(buildEmailStep());
  _steps->addWidget(buildNewPasswordStep());
  auto* success = new SuccessLayout(
      "Password Reset Successfully",
      QString("Your password has been successfully reset.\nYou can now log in with your new "
              "password."),
      "Return to Login", [this] { close(); }, this);
  _steps->addWidget(success);
  for (int i = 1; i < _steps->count(); ++i) _steps->itemAt(i)->widget()->hide();
  buildState(_cubit, this, [this](const ForgotPasswordState& state) { build(state); });
}

QWidget* ForgotPasswordDialog::backToLogin(QWidget* parent) {
  auto* link = new LinkButton(
      "Back to Login", Qt::black, [this] { close(); }, parent);
  link->setObjectName("back_to_login_button");
  link->setStyleSheet(
      link->styleSheet().replace("text-decoration: underline;", "font-size: 14px;"));
  return link;
}

namespace {
QFrame* stepCard(QWidget* parent, const ShellContext& shell) {
  auto* card = new QFrame(parent);
  card->setObjectName("forgot_password_card");
  card->setStyleSheet(
      "QFrame#forgot_password_card { background: white; border: 1px solid #cfcfcf; "
      "border-radius: 12px; }");
  const bool large = shell.layout && (shell.layout->state().isLargeScreen ||
                                      shell.layout->state().isExtraLargeScreen);
  QWidget* window = parent->parentWidget() ? parent->parentWidget()->window() : nullptr;
  card->setFixedWidth(large || !window ? 598 : std::max(300, window->width() * 7 / 10));
  return card;
}
}  // namespace

QWidget* ForgotPasswordDialog::buildEmailStep() {
  QFrame* card = stepCard(this, _shell);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(40, 32, 40, 32);
  column->setSpacing(14);
  auto* title = accountText("Forgot password?", 24, Qt::black, card, true);
  title->setObjectName("title_forgot_password");
  column->addWidget(title);
  FloatingLabelTextFormField::Options options;
  options.labelText = "Email";
  options.autovalidate = true;
  _email = new FloatingLabelTextFormField(options, card);
  _email->setObjectName("re_enter_mail_field");
  _email->setValidator([this](const QString&) -> std::optional<QString> {
    const ForgotPasswordState& s = _cubit.state();
    if (s.emailVerificationResult == false) return QString("Please enter a valid email address");
    return messageOrNone(ForgotPasswordCubit::validateEmail(s.email));
  });
  // The holder is updated before the field checks itself against it.
  _email->setOnChanged([this](const QString& text) {
    _cubit.updateEmail(text);
    edited(_email);
  });
  column->addWidget(_email);
  column->addWidget(accountText(
      "Enter the email associated with your account, and we’ll send you a verification code to "
      "reset your password.",
      14, Qt::black, card));
  _sendButton = new SpinnerButton("Send Verification Code", card);
  _sendButton->setObjectName("send_verification_code_button");
  setPrimaryAction(_sendButton);
  _sendButton->setMinimumSize(260, 48);
  _sendButton->setAction([this] { _cubit.sendCodeToEmail(false); });
  column->addWidget(_sendButton, 0, Qt::AlignHCenter);
  column->addWidget(backToLogin(card), 0, Qt::AlignHCenter);
  return card;
}

QWidget* ForgotPasswordDialog::buildNewPasswordStep() {
  QFrame* card = stepCard(this, _shell);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(40, 32, 40, 32);
  column->setSpacing(12);
  auto* title = accountText("Enter New Password", 24, Qt::black, card, true);
  title->setObjectName("title_enter_new_password");
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  _codeSentTo = accountText(QString(), 14, Qt::black, card);
  _codeSentTo->setObjectName("text_unique_password");
  _codeSentTo->setWordWrap(true);
  _codeSentTo->setAlignment(Qt::AlignCenter);
  column->addWidget(_codeSentTo);

  FloatingLabelTextFormField::Options options;
  options.labelText = "Enter Code";
  options.keyboardType = FloatingLabelTextFormField::KeyboardType::phone;
  options.maxLength = 6;
  options.autovalidate = true;
  _code = new FloatingLabelTextFormField(options, card);
  _code->setObjectName("verification_codefield");
  QFont codeFont = _code->lineEdit()->font();
  codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
  _code->lineEdit()->setFont(codeFont);
  _code->setValidator([this](const QString&) {
    return messageOrNone(ForgotPasswordCubit::codeMessage(_cubit.state()));
  });
  _code->setOnChanged([this](const QString& text) {
    _cubit.updateVerificationCode(text);
    edited(_code);
  });
  column->addWidget(_code);

  _password = makePasswordField("Enter new password", "exisitng_password_field", card);
  _password->setValidator([this](const QString&) {
    return messageOrNone(ForgotPasswordCubit::newPasswordMessage(_cubit.state()));
  });
  _password->setOnChanged([this](const QString& text) {
    _cubit.updatePassword(text);
    edited(_password);
  });
  column->addWidget(_password);
  _confirm = makePasswordField("Confirm Password", "confirm_password_field", card);
  _confirm->setValidator([this](const QString& text) -> std::optional<QString> {
    if (std::optional<QString>(text) == _cubit.state().password) return std::nullopt;
    return QString("Passwords do not match");
  });
  _confirm->setOnChanged([this](const QString& text) {
    _cubit.updateConfirmedPassword(text);
    edited(_confirm);
  });
  column->addWidget(_confirm);

  _countdownView = new ResendCodeCountDown(*_countdown, card);
  column->addWidget(_countdownView);
  _resendLine = new QWidget(card);
  auto* resendRow = new QHBoxLayout(_resendLine);
  resendRow->setContentsMargins(0, 0, 0, 0);
  resendRow->setSpacing(0);
  resendRow->addStretch(1);
  resendRow->addWidget(accountText("Didn't receive the code? ", 14, Qt::black, _resendLine));
  auto* link = new LinkButton(
      "Resend code", Qt::black, [this] { resend(); }, _resendLine);
  link->setObjectName("resend_code_link");
  resendRow->addWidget(link);
  resendRow->addStretch(1);
  column->addWidget(_resendLine);

  _resetButton = new SpinnerButton("Reset Password", card);
  _resetButton->setObjectName("reset_password_button");
  setPrimaryAction(_resetButton);
  _resetButton->setMinimumSize(260, 48);
  _resetButton->setAction([this] { _cubit.resetPassword(); });
  column->addWidget(_resetButton, 0, Qt::AlignHCenter);
  column->addWidget(backToLogin(card), 0, Qt::AlignHCenter);
  return card;
}

void ForgotPasswordDialog::edited(OutlinedTextField* field) {
  _edited.insert(field);
  build(_cubit.state());
}

void ForgotPasswordDialog::resend() {
  _countdown->restart();
  _code->setText("");
  _cubit.sendCodeToEmail(true);
}

void ForgotPasswordDialog::showStep(int index) {
  QWidget* shown = _steps->itemAt(index)->widget();
  if (!shown->isHidden()) return;
  for (int i = 0; i < _steps->count(); ++i) {
    if (i != index) _steps->itemAt(i)->widget()->hide();
  }
  shown->show();
  // Fitted at once, centred where the dialog stood.
  if (layout()) layout()->activate();
  const QPoint centre = geometry().center();
  adjustSize();
  if (isVisible()) move(centre - QPoint(width() / 2, height() / 2));
}

void ForgotPasswordDialog::build(const ForgotPasswordState& state) {
  const ForgotPasswordEnum step =
      state.forgotPasswordEnum.value_or(ForgotPasswordEnum::reEnterEmail);
  showStep(step == ForgotPasswordEnum::setNewPassword         ? 1
           : step == ForgotPasswordEnum::passwordResetSuccess ? 2
                                                              : 0);
  if (_shownStep != step) {
    // A step shown afresh starts with the holder's texts and no messages.
    _shownStep = step;
    _edited.clear();
    if (step == ForgotPasswordEnum::reEnterEmail) _email->setText(state.email.value_or(QString()));
    if (step == ForgotPasswordEnum::setNewPassword) {
      _countdown->stop();
      _code->setText(state.verificationCode.value_or(QString()));
      _password->setText(state.password.value_or(QString()));
      _confirm->setText(state.confirmedPassword.value_or(QString()));
    }
  }
  const bool sending = state.is(ForgotPasswordKind::EmailVerificationRequestedState);
  _sendButton->setCanAct(!sending && EmailInput::validateEmail(state.email.value_or(QString())));
  _sendButton->setBusy(sending);
  const bool resetting = state.is(ForgotPasswordKind::RestPasswordRequestedState);
  _resetButton->setCanAct(!resetting && ForgotPasswordCubit::isNewPasswordStepComplete(state));
  _resetButton->setBusy(resetting);
  _codeSentTo->setText("Check " + EmailInput::maskMail(state.email.value_or(QString())) +
                       " for a verification code. Choose a strong password that’s unique.");
  const bool resendEnabled = state.isResendEnabled.value_or(false);
  _countdownView->setVisible(!resendEnabled);
  _resendLine->setVisible(resendEnabled);
  for (OutlinedTextField* field : _edited) field->validate();
}

}  // namespace quorvel
