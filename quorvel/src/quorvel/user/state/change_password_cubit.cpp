#include "quorvel/user/state/change_password_cubit.h"

#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/validation/password_input.h"
#include "quorvel/user/state/forgot_password_cubit.h"
#include "quorvel/user/state/password_form.h"

namespace quorvel {

using ChangePasswordKind = ChangePasswordState::Kind;

ChangePasswordState ChangePasswordCubit::copy() const {
  ChangePasswordState next = state();
  next.kind = ChangePasswordKind::ChangePasswordState;
  next.resetPasswordResult.reset();
  return next;
}

using password_form::withField;

void ChangePasswordCubit::updateOldPassword(const QString& text) {
  emitState(withField(copy(), &ChangePasswordState::oldPassword, text));
}
void ChangePasswordCubit::updatePassword(const QString& text) {
  emitState(withField(copy(), &ChangePasswordState::password, text));
}
void ChangePasswordCubit::updateConfirmedPassword(const QString& text) {
  emitState(withField(copy(), &ChangePasswordState::confirmedPassword, text));
}

QCoro::Task<> ChangePasswordCubit::resetPassword() {
  ChangePasswordState requested = state();
  requested.kind = ChangePasswordKind::ChangePasswordRequestedState;
  emitState(requested);
  UserRepoProvider* repo = &_repo;
  const std::string password = state().password.value_or("").toStdString();
  const std::string oldPassword = state().oldPassword.value_or("").toStdString();
  auto call = [repo, password, oldPassword] { return repo->changePassword(password, oldPassword); };
  const std::string answer = co_await offThread(this, call);
  if (answer == "UnAuthorised") {
    emitState(ChangePasswordState{ChangePasswordKind::UnAuthorisedState, "", "", "", std::nullopt});
    co_return;
  }
  auto next = copy();
  next.resetPasswordResult = QString::fromStdString(answer);
  emitState(next);
}

bool ChangePasswordCubit::isFormComplete(const ChangePasswordState& s) {
  return PasswordInput::validatePassword(s.password) && s.password == s.confirmedPassword;
}

namespace {
bool isOldPasswordAnswer(const QString& r) {
  return r == "IDP_10008" || r == "SRV_10001" || r == "SRV_10062";
}
bool isNewPasswordAnswer(const QString& r) {
  return r == "SRV_10010" || r == "SRV_10014" || r == "IDP_10011";
}
}  // namespace

QString ChangePasswordCubit::oldPasswordMessage(const ChangePasswordState& s) {
  if (s.resetPasswordResult && *s.resetPasswordResult != "success") {
    const QString& r = *s.resetPasswordResult;
    if (r == "IDP_10008") return "Incorrect existing password";
    if (r == "SRV_10001" || r == "SRV_10062") return "Invalid user";
    if (!isNewPasswordAnswer(r)) return "Invalid credentials entered";
  }
  return ForgotPasswordCubit::validatePassword(s.oldPassword);
}

QString ChangePasswordCubit::newPasswordMessage(const ChangePasswordState& s) {
  if (s.resetPasswordResult && *s.resetPasswordResult != "success") {
    const QString& r = *s.resetPasswordResult;
    if (r == "SRV_10010") return "Password is missing";
    if (r == "SRV_10014") return password_form::kWeakPasswordMessage;
    if (r == "IDP_10011") return "Maximum Number of Attempts Reached";
    if (!isOldPasswordAnswer(r)) return "Invalid credentials entered";
  }
  return ForgotPasswordCubit::validatePassword(s.password);
}

}  // namespace quorvel
