// The registration page: e-mail, password and its confirmation, the legal links, and the
// success dialog that leads on to e-mail verification.
#pragma once

#include <QWidget>

#include "quorvel/shell/widgets/shell_context.h"
#include "quorvel/user/state/registration_bloc.h"

namespace quorvel {

class CustomTextFormField;
class SpinnerButton;

class RegistrationScreen : public QWidget {
  Q_OBJECT

 public:
  // `bloc` is the app-wide registration holder; `repo` serves the verification dialog.
  RegistrationScreen(const ShellContext& shell, RegistrationBloc& bloc, UserRepoProvider& repo,
                     QWidget* parent = nullptr);

  // The messages a failed registration shows under the e-mail and password fields: absent
  // means "no message"; an empty text marks the field without text.
  struct FieldErrors {
    std::optional<QString> email;
    std::optional<QString> password;
  };
  static FieldErrors errorMessages(const QString& code);

 private:
  QWidget* buildForm(QWidget* parent);
  void build(const RegistrationState& state);
  void onState(const RegistrationState& state);
  // Whether the fields show the service's answer to an attempt made on this page.
  bool showsServerError() const;
  void sendInputCheck();
  void submit();

  ShellContext _shell;
  RegistrationBloc& _bloc;
  UserRepoProvider& _repo;
  CustomTextFormField* _email = nullptr;
  CustomTextFormField* _password = nullptr;
  CustomTextFormField* _confirm = nullptr;
  SpinnerButton* _registerButton = nullptr;
  bool _failedHere = false;
};

}  // namespace quorvel
