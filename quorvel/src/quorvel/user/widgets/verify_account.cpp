#include "quorvel/user/widgets/verify_account.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "quorvel/shared/validation/email_input.h"
#include "quorvel/shared/widgets/floating_label_text_form_field.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/success_layout.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "velmora_ui/theme/app_theme.h"

namespace quorvel {

VerifyAccount::VerifyAccount(const ShellContext& shell, UserRepoProvider& repo,
                             std::optional<QString> email, bool isFromLogin, QWidget* parent)
    : QDialog(parent),
      _shell(shell),
      _email(std::move(email)),
      _isFromLogin(isFromLogin),
      _bloc(std::make_unique<RegistrationBloc>(
          repo,
          [shell](const std::string& name) { shell.logEvent(QString::fromStdString(name)); })),
      _countdown(new CodeCountdown(30, this)) {
  setObjectName("verify_account_dialog");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground);
  velmora::applyTheme(this, std::make_shared<velmora::ThemeData>(velmora::velmoraUIThemeLight()));
  RegistrationBloc* bloc = _bloc.get();
  _countdown->setOnCompleted([bloc] { bloc->add(EnableResendSecretCodeEvent{true}); });

  _pages = new QStackedLayout(this);
  _pages->addWidget(buildCodeEntry());
  auto* success = new QWidget(this);
  auto* successLayout = new QVBoxLayout(success);
  successLayout->setContentsMargins(0, 0, 0, 0);
  successLayout->addWidget(new SuccessLayout(
                               "Email Verified Successfully", std::nullopt, "Return to Login",
                               [this] { backToLogin(); }, success),
                           0, Qt::AlignCenter);
  _pages->addWidget(success);

  buildState(*_bloc, this, [this](const RegistrationState& state) { build(state); });
}

VerifyAccount::~VerifyAccount() = default;

QWidget* VerifyAccount::buildCodeEntry() {
  auto* holder = new QWidget(this);
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  auto* card = new QFrame(holder);
  card->setObjectName("verify_email_card");
  card->setStyleSheet(
      "QFrame#verify_email_card { background: white; border: 1px solid #cfcfcf; "
      "border-radius: 12px; }");
  const bool large = _shell.layout && (_shell.layout->state().isLargeScreen ||
                                       _shell.layout->state().isExtraLargeScreen);
  QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
  card->setFixedWidth(large || !window ? 598 : std::max(300, window->width() * 7 / 10));
  holderLayout->addWidget(card, 0, Qt::AlignCenter);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(40, 32, 40, 32);
  column->setSpacing(14);

  auto* title = accountText("Enter The Security Code", 24, Qt::black, card, true);
  title->setObjectName("title_verify_email_address");
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* description = accountText(
      "Check " + EmailInput::maskMail(_email.value_or(QString())) + " for a verification code.", 15,
      Qt::black, card);
  description->setObjectName("description_code_sent_to_mail");
  description->setAlignment(Qt::AlignCenter);
  column->addWidget(description);

  FloatingLabelTextFormField::Options options;
  options.labelText = "Enter Code";
  options.hintText = "Enter Code";
  options.keyboardType = FloatingLabelTextFormField::KeyboardType::phone;
  options.maxLength = 6;
  _code = new FloatingLabelTextFormField(options, card);
  _code->setObjectName("text_field_verficaition_code");
  QFont codeFont = _code->lineEdit()->font();
  codeFont.setPixelSize(22);
  codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
  _code->lineEdit()->setFont(codeFont);
  _code->setValidator([this](const QString&) -> std::optional<QString> {
    const QString message = codeMessage(_bloc->state());
    if (message.isEmpty()) return std::nullopt;
    return message;
  });
  RegistrationBloc* bloc = _bloc.get();
  _code->setOnChanged([bloc](const QString& text) { bloc->add(ValidateSecretCodeEvent{text}); });
  column->addWidget(_code);

  _countdownView = new ResendCodeCountDown(*_countdown, card);
  column->addWidget(_countdownView);
  _resendLine = new QWidget(card);
  _resendLine->setObjectName("resend_line");
  auto* resendRow = new QHBoxLayout(_resendLine);
  resendRow->setContentsMargins(0, 0, 0, 0);
  resendRow->setSpacing(0);
  resendRow->addStretch(1);
  resendRow->addWidget(accountText("Didn't receive the code? ", 14, Qt::black, _resendLine));
  auto* resendLink = new LinkButton(
      "Resend code", Qt::black, [this] { resend(); }, _resendLine);
  resendLink->setObjectName("resend_code_link");
  resendRow->addWidget(resendLink);
  resendRow->addStretch(1);
  column->addWidget(_resendLine);

  auto* spam = accountText("If you don’t see the email in your inbox, check your spam folder.", 13,
                           QColor(0x55, 0x55, 0x55), card);
  spam->setObjectName("description_check_spam_mail");
  spam->setAlignment(Qt::AlignCenter);
  column->addWidget(spam);

  _verifyButton = new SpinnerButton("Verify", card);
  _verifyButton->setObjectName("verify_button");
  setPrimaryAction(_verifyButton);
  _verifyButton->setMinimumSize(240, 48);
  _verifyButton->setAction([this] {
    _bloc->add(VerifyCodeEvent{_email.value_or(QString()), _code->text().trimmed()});
  });
  column->addWidget(_verifyButton, 0, Qt::AlignHCenter);

  // Without the mail a user could never leave the dialog: offer the way back to sign-in.
  auto* back = new LinkButton(
      "Back to Login", Qt::black, [this] { backToLogin(); }, card);
  back->setObjectName("back_to_login_button");
  column->addWidget(back, 0, Qt::AlignHCenter);
  return holder;
}

QString VerifyAccount::codeMessage(const RegistrationState& state) {
  if (!state.is(RegistrationKind::VerifyAccountState) || !state.verificationResult ||
      *state.verificationResult == "success") {
    return {};
  }
  if (*state.verificationResult == "SRV_10417") {
    return "The verification code has expired. Please request a new code.";
  }
  return "The code you entered is incorrect. Please try again.";
}

bool VerifyAccount::isVerified(const RegistrationState& state) {
  if (state.is(RegistrationKind::VerifyAccountState) &&
      state.verificationResult == QString("success")) {
    _verified = true;
  }
  return _verified;
}

bool VerifyAccount::isResendCodeEnabled(const RegistrationState& state) {
  if (state.is(RegistrationKind::EnableResendSecretCodeState)) _resendEnabled = state.canResend;
  return _resendEnabled;
}

void VerifyAccount::build(const RegistrationState& state) {
  _pages->setCurrentIndex(isVerified(state) ? 1 : 0);
  const bool resendEnabled = isResendCodeEnabled(state);
  _countdownView->setVisible(!resendEnabled);
  _resendLine->setVisible(resendEnabled);
  _verifyButton->setCanAct(state.is(RegistrationKind::EnableVerifyCodeState) &&
                           state.isVerifyEnabled);
  _verifyButton->setBusy(state.is(RegistrationKind::RegistrationRequestedState));
  if (state.is(RegistrationKind::VerifyAccountState) || _code->hasError()) _code->validate();
  const bool failed = !codeMessage(state).isEmpty();
  _code->lineEdit()->setStyleSheet(failed ? "color: #d32f2f;" : QString());
}

void VerifyAccount::resend() {
  // One request per press: the link goes at once, not when the holder gets to the lock,
  // which waits behind the request itself.
  if (!_resendEnabled) return;
  _resendEnabled = false;
  _resendLine->hide();
  _countdownView->show();
  _countdown->restart();
  _bloc->add(RequestNewSecretCodeEvent{_email.value_or(QString())});
  _code->setText("");  // a programmatic change sends no code check
  _bloc->add(EnableResendSecretCodeEvent{false});
}

void VerifyAccount::backToLogin() {
  AppRouter* router = _shell.router;
  const bool fromLogin = _isFromLogin;
  close();
  if (!fromLogin && router) router->go("/");
}

}  // namespace quorvel
