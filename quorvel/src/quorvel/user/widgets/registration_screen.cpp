#include "quorvel/user/widgets/registration_screen.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "quorvel/shared/validation/email_input.h"
#include "quorvel/shared/validation/password_input.h"
#include "quorvel/shared/widgets/custom_text_form_field.h"
#include "quorvel/shared/widgets/state_binding.h"
#include "quorvel/shared/widgets/success_layout.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "quorvel/user/widgets/verify_account.h"

namespace quorvel {

namespace {
const QColor kGrey(0xcc, 0xcc, 0xcc);
}

RegistrationScreen::FieldErrors RegistrationScreen::errorMessages(const QString& code) {
  if (code == "SRV_10007") return {"An user with the same email address already exists.", {}};
  if (code == "SRV_10009") return {"Email is missing", {}};
  if (code == "SRV_10015") return {"Invalid email", {}};
  if (code == "SRV_10010") return {{}, "Password is missing"};
  if (code == "SRV_10014") {
    return {{},
            "Password should have uppercase, lowercase, special character,number and minimum 10 "
            "character"};
  }
  return {"Invalid credentials entered", QString()};
}

RegistrationScreen::RegistrationScreen(const ShellContext& shell, RegistrationBloc& bloc,
                                       UserRepoProvider& repo, QWidget* parent)
    : QWidget(parent), _shell(shell), _bloc(bloc), _repo(repo) {
  setObjectName("registration_screen");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* frame = new AccountPageFrame(shell, "assets/images/login_image.png", this);
  frame->picture()->setObjectName("qvel_industry_image");
  layout->addWidget(frame);
  QWidget* panel = frame->panel();
  QVBoxLayout* column = frame->panelLayout();
  addBrandHeader(column, panel, "qvel_text_image", "ardenix_text_image");

  auto* title = accountText("Register Your Account", 30, Qt::white, panel, true);
  title->setObjectName("registration_title");
  column->addWidget(title);
  auto* subtitle = new QWidget(panel);
  subtitle->setObjectName("registration_subtitle");
  auto* subtitleColumn = new QVBoxLayout(subtitle);
  subtitleColumn->setContentsMargins(0, 0, 0, 0);
  subtitleColumn->setSpacing(2);
  subtitleColumn->addWidget(
      accountText("Please enter details to register Quorvel account, or ", 15, kGrey, subtitle));
  auto* subtitleRow = new QHBoxLayout();
  subtitleRow->setSpacing(0);
  AppRouter* router = shell.router;
  auto* login = new LinkButton(
      "Login", Qt::white,
      [router] {
        if (router) router->go("/");
      },
      subtitle);
  login->setObjectName("login_link");
  subtitleRow->addWidget(login);
  auto* rest = accountText(" if you already have one.", 15, kGrey, subtitle);
  rest->setWordWrap(false);
  subtitleRow->addWidget(rest);
  subtitleRow->addStretch(1);
  subtitleColumn->addLayout(subtitleRow);
  column->addWidget(subtitle);
  column->addWidget(buildForm(panel));

  auto* agreementText = accountText("By signing up, you agree to the ", 13, kGrey, panel);
  agreementText->setAlignment(Qt::AlignCenter);
  column->addWidget(agreementText);
  auto* agreement = new QHBoxLayout();
  agreement->setSpacing(0);
  agreement->addStretch(1);
  ShellContext context = shell;
  auto* terms = new LinkButton(
      "Terms of Use", Qt::white,
      [context] {
        context.logScreenView("terms_of_use_screen");
        if (context.router) pushRoute(*context.router, Routes::termsOfUse);
      },
      panel);
  terms->setObjectName("terms_of_use_link");
  agreement->addWidget(terms);
  auto* andText = accountText(" and ", 13, kGrey, panel);
  andText->setWordWrap(false);
  agreement->addWidget(andText);
  auto* privacy = new LinkButton(
      "Privacy Notice", Qt::white,
      [context] {
        context.logScreenView("privacy_notice_screen");
        if (context.router) pushRoute(*context.router, Routes::privacyNotice);
      },
      panel);
  privacy->setObjectName("privacy_notice_link");
  agreement->addWidget(privacy);
  agreement->addStretch(1);
  column->addLayout(agreement);
  auto* rights = accountText("© Ardenix. All rights reserved.", 12, kGrey, panel);
  rights->setObjectName("all_rights_reserved");
  rights->setAlignment(Qt::AlignCenter);
  column->addWidget(rights);
  column->addStretch(1);

  consumeState(
      _bloc, this, [this](const RegistrationState& state) { onState(state); },
      [this](const RegistrationState& state) { build(state); });
}

QWidget* RegistrationScreen::buildForm(QWidget* parent) {
  auto* form = new QWidget(parent);
  form->setObjectName("registration_form");
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(12);

  _email = new CustomTextFormField("Email Address", std::nullopt, form);
  _email->setObjectName("email_form_field");
  _email->setValidator([this](const QString& text) -> std::optional<QString> {
    if (showsServerError()) {
      return errorMessages(_bloc.state().errorCode).email;
    }
    if (text.isEmpty()) return QString("Please enter Email Address");
    if (!EmailInput::validateEmail(text)) return QString("Please enter a valid email address");
    return std::nullopt;
  });
  column->addWidget(_email);

  _password = new CustomTextFormField("Password", true, form);
  _password->setObjectName("password_form_field");
  _password->setValidator([this](const QString& text) -> std::optional<QString> {
    if (showsServerError()) {
      return errorMessages(_bloc.state().errorCode).password;
    }
    if (text.isEmpty()) return QString("Please enter Password");
    if (PasswordInput::isWeakPassword(text)) {
      return QString(
          "Please ensure that your password is at least 10 characters long and includes at "
          "least one lowercase, one uppercase, one number, and one special character (e.g., # _ "
          "$).");
    }
    if (text.trimmed() != text) return QString("Password cannot start or end with spaces");
    return std::nullopt;
  });
  column->addWidget(_password);

  _confirm = new CustomTextFormField("Confirm Password", true, form);
  _confirm->setObjectName("confirm_password_form_field");
  _confirm->setValidator([this](const QString& text) -> std::optional<QString> {
    if (!text.isEmpty() && text == _password->text()) return std::nullopt;
    return QString("Passwords do not match");
  });
  column->addWidget(_confirm);
  for (auto* field : {_email, _password, _confirm}) {
    field->setOnChanged([this](const QString&) { sendInputCheck(); });
  }

  _registerButton = new SpinnerButton("Register", form);
  _registerButton->setObjectName("register_button");
  _registerButton->setMinimumSize(320, 60);
  _registerButton->setAction([this] { submit(); });
  // The theme's see-through disabled look vanishes on the black panel.
  _registerButton->setDisabledColor(QColor(0xDD, 0xDD, 0xDD));
  column->addWidget(_registerButton, 0, Qt::AlignHCenter);
  return form;
}

void RegistrationScreen::sendInputCheck() {
  _bloc.add(OnUserInputValidationEvent{_email->text(), _password->text(), _confirm->text()});
}

void RegistrationScreen::submit() {
  bool ok = _email->validate();
  ok = _password->validate() && ok;
  ok = _confirm->validate() && ok;
  if (!ok) return;
  _bloc.add(RegisterEvent{_email->text().toLower(), _password->text()});
}

void RegistrationScreen::build(const RegistrationState& state) {
  const bool requested = state.is(RegistrationKind::RegistrationRequestedState);
  _registerButton->setCanAct(!requested && state.isRegistrationEnabled);
  _registerButton->setBusy(requested);
  // A failure's messages show at once; the fields return to their own rules with the state.
  if (showsServerError() || _email->hasError()) _email->validate();
  if (showsServerError() || _password->hasError()) _password->validate();
}

bool RegistrationScreen::showsServerError() const {
  return _failedHere && _bloc.state().is(RegistrationKind::RegistrationErrorState);
}

void RegistrationScreen::onState(const RegistrationState& state) {
  // The holder outlives the page: only a failure of this page's own attempt is shown.
  _failedHere = state.is(RegistrationKind::RegistrationErrorState);
  if (!state.is(RegistrationKind::RegistrationSuccessState)) return;
  const QString email = state.email;
  ShellContext shell = _shell;
  UserRepoProvider* repo = &_repo;
  QWidget* window = this->window();
  auto* dialog = new RegistrationSuccessDialog(
      "Congratulations!",
      QString("Your Quorvel account has been successfully registered. You can now start using "
              "your account, after verifying your email"),
      "Verify email", {}, window);
  // The button closes this dialog and opens the verification for the registered address.
  auto* button = dialog->findChild<CustomElevatedButton*>("text_verify_email");
  button->setOnPressed([dialog, shell, repo, email, window] {
    dialog->close();
    openModal(new VerifyAccount(shell, *repo, email, false, window));
  });
  openModal(dialog);
}

}  // namespace quorvel
