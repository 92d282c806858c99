#include "quorvel/authentication/widgets/login_screen.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "quorvel/authentication/widgets/forgot_password_dialog.h"
#include "quorvel/shared/validation/email_input.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/custom_switch.h"
#include "quorvel/shared/widgets/custom_text_form_field.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "quorvel/user/state/registration_bloc.h"

namespace quorvel {

using LoginKind = LoginState::Kind;

UnverifiedUserDialog::UnverifiedUserDialog(std::function<void()> onVerify, QWidget* parent)
    : AccountDialog(parent, 420, 24) {
  setObjectName("unverified_user_dialog");
  QFrame* card = this->card();
  QVBoxLayout* column = cardLayout();
  column->addWidget(accountText("Unverified User", 20, Qt::black, card, true));
  auto* message = accountText(
      "Entered email address has not been verified.\nPlease verify it to access your account", 15,
      Qt::black, card);
  message->setAlignment(Qt::AlignCenter);
  column->addWidget(message);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new CustomOutlinedButton("Cancel", card);
  cancel->setObjectName("cancel_button");
  cancel->setOnPressed([this] { reject(); });
  auto* verify = new CustomElevatedButton("Verify email", card);
  verify->setObjectName("button_verify");
  verify->setOnPressed([onVerify = std::move(onVerify)] {
    if (onVerify) onVerify();
  });
  setPrimaryAction(verify);
  buttons->addWidget(cancel);
  buttons->addWidget(verify);
  column->addLayout(buttons);
}

LoginScreen::LoginScreen(const ShellContext& shell, vyrd::AuthenticationRepo& auth,
                         ForgotPasswordCubit& forgotPassword, RegistrationBloc& registration,
                         VerifyAccountFactory verifyAccount, QWidget* parent)
    : QWidget(parent),
      _shell(shell),
      _forgotPassword(forgotPassword),
      _registration(registration),
      _verifyAccount(std::move(verifyAccount)),
      _bloc(std::make_unique<LoginBloc>(
          auth, LoginBloc::Logger{
                    [shell](const std::string& id) { shell.setUserId(QString::fromStdString(id)); },
                    [shell](const std::string& name) {
                      shell.logEvent(QString::fromStdString(name));
                    }})) {
  setObjectName("login_screen");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* frame = new AccountPageFrame(shell, "assets/images/login_image.png", this);
  frame->picture()->setObjectName("qvel_industry_login_image");
  layout->addWidget(frame);
  QWidget* panel = frame->panel();
  QVBoxLayout* column = frame->panelLayout();
  addBrandHeader(column, panel, "qvel_text_image_login", "ardenix_text_image_login");

  auto* title = accountText("Log In", 32, Qt::white, panel, true);
  title->setObjectName("login_title");
  column->addWidget(title);
  auto* subtitle = new QWidget(panel);
  subtitle->setObjectName("login_subtitle");
  auto* subtitleColumn = new QVBoxLayout(subtitle);
  subtitleColumn->setContentsMargins(0, 0, 0, 0);
  subtitleColumn->setSpacing(2);
  auto* firstLine = new QHBoxLayout();
  firstLine->setSpacing(0);
  firstLine->addWidget(
      accountText("Please log in to your account, or ", 15, QColor(0xcc, 0xcc, 0xcc), subtitle));
  AppRouter* router = shell.router;
  auto* register_ = new LinkButton(
      "Register", Qt::white,
      [router] {
        if (router) router->go("/registration");
      },
      subtitle);
  register_->setObjectName("register_link");
  firstLine->addWidget(register_);
  firstLine->addStretch(1);
  subtitleColumn->addLayout(firstLine);
  subtitleColumn->addWidget(
      accountText("if you don't have one.", 15, QColor(0xcc, 0xcc, 0xcc), subtitle));
  column->addWidget(subtitle);
  column->addWidget(buildForm(panel));
  column->addStretch(1);

  _shell.logScreenView("login_screen");
  consumeState(
      *_bloc, this, [this](const LoginState& state) { onState(state); },
      [this](const LoginState& state) { build(state); });
}

LoginScreen::~LoginScreen() = default;

QWidget* LoginScreen::buildForm(QWidget* parent) {
  auto* form = new QWidget(parent);
  form->setObjectName("login_form");
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(12);

  _email = new CustomTextFormField("Email", std::nullopt, form);
  _email->setObjectName("login_email_form_field");
  _email->setValidator([this](const QString& text) -> std::optional<QString> {
    if (text.isEmpty()) return QString("Please enter Email Address");
    if (!EmailInput::validateEmail(text)) return QString("Please enter a valid email address");
    if (_bloc->state().is(LoginKind::LoginFailureState))
      return QString("Invalid email or password");
    return std::nullopt;
  });
  _email->setOnChanged([this](const QString&) { sendInputCheck(); });
  column->addWidget(_email);

  _password = new CustomTextFormField("Password", true, form);
  _password->setObjectName("login_password_form_field");
  _password->setOnChanged([this](const QString& text) {
    if (!text.isEmpty()) sendInputCheck();
  });
  column->addWidget(_password);

  auto* row = new QHBoxLayout();
  _rememberMe = new CustomSwitch(false, form);
  _rememberMe->setObjectName("remember_me_switch");
  row->addWidget(_rememberMe);
  row->addWidget(accountText("Remember me", 14, Qt::white, form));
  row->addStretch(1);
  ForgotPasswordCubit* forgot = &_forgotPassword;
  auto* forgotLink = new LinkButton(
      "Forgot your password?", Qt::white,
      [this, forgot] {
        forgot->loadState();
        openModal(new ForgotPasswordDialog(_shell, *forgot, window()));
      },
      form);
  forgotLink->setObjectName("forgot_password_link");
  row->addWidget(forgotLink);
  column->addLayout(row);

  _loginButton = new SpinnerButton("Log In", form);
  _loginButton->setObjectName("login_button");
  _loginButton->setMinimumSize(320, 52);
  _loginButton->setAction([this] { submit(); });
  // The theme's see-through disabled look vanishes on the black panel.
  _loginButton->setDisabledColor(QColor(0xDD, 0xDD, 0xDD));
  column->addWidget(_loginButton, 0, Qt::AlignHCenter);
  // Enter in either field or on the switch signs in, as the button would (the button holds its
  // own guard).
  for (auto* field : {_email, _password}) {
    connect(field->lineEdit(), &QLineEdit::returnPressed, _loginButton, &QPushButton::click);
  }
  _rememberMe->setOnSubmit([button = _loginButton] { button->click(); });
  return form;
}

void LoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* focused = window() ? window()->focusWidget() : nullptr;
  if (!focused || !isAncestorOf(focused)) _email->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::sendInputCheck() {
  _bloc->add(LoginInputValidationEvent{_email->text(), _password->text()});
}

void LoginScreen::submit() {
  const bool emailOk = _email->validate();
  const bool passwordOk = _password->validate();
  if (!emailOk || !passwordOk) return;
  _bloc->add(LoginUserEvent{_email->text(), _password->text()});
}

void LoginScreen::build(const LoginState& state) {
  const bool requested = state.is(LoginKind::LoginRequestedState);
  _loginButton->setCanAct(!requested && state.isLoginEnabled);
  _loginButton->setBusy(requested);
  // The failure message lives in the e-mail field's check: show it, and drop it again when
  // the state moves on.
  if (state.is(LoginKind::LoginFailureState) || _email->hasError()) _email->validate();
}

void LoginScreen::onState(const LoginState& state) {
  if (state.is(LoginKind::LoginSuccessState)) {
    if (_shell.routing) _shell.routing->add(UpdateAuthStatus{});
    QPointer<LoginScreen> self(this);
    AppRouter* router = _shell.router;
    QTimer::singleShot(100, this, [self, router] {
      if (self && router) goToRoute(*router, Routes::dashboard);
    });
  } else if (state.is(LoginKind::LoginUnverifiedState)) {
    const QString email = state.email;
    openModal(new UnverifiedUserDialog([this, email] { openVerification(email); }, window()));
  }
}

void LoginScreen::openVerification(const QString& email) {
  if (auto* open = window()->findChild<UnverifiedUserDialog*>("unverified_user_dialog")) {
    open->close();
  }
  _registration.add(RequestNewSecretCodeEvent{email});
  if (_verifyAccount) openModal(_verifyAccount(email, window()));
}

}  // namespace quorvel
