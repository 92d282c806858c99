#include "quorvel/user/state/forgot_password_cubit.h"

#include <stdexcept>

#include "quorvel/shared/async/off_thread.h"
#include "quorvel/shared/validation/email_input.h"
#include "quorvel/shared/validation/password_input.h"
#include "quorvel/user/state/password_form.h"

namespace quorvel {

using ForgotPasswordKind = ForgotPasswordState::Kind;

QString toString(ForgotPasswordEnum value) {
  switch (value) {
    case ForgotPasswordEnum::reEnterEmail:
      return "ForgotPasswordEnum.reEnterEmail";
    case ForgotPasswordEnum::setNewPassword:
      return "ForgotPasswordEnum.setNewPassword";
    case ForgotPasswordEnum::passwordResetSuccess:
      return "ForgotPasswordEnum.passwordResetSuccess";
  }
  return {};
}

bool ForgotPasswordState::operator==(const ForgotPasswordState& o) const {
  if (kind != o.kind) return false;
  if (kind == ForgotPasswordKind::EmailVerificationRequestedState) return email == o.email;
  if (kind == ForgotPasswordKind::RestPasswordRequestedState) return true;
  return email == o.email && password == o.password && confirmedPassword == o.confirmedPassword &&
         verificationCode == o.verificationCode && forgotPasswordEnum == o.forgotPasswordEnum &&
         emailVerificationResult == o.emailVerificationResult &&
         resetPasswordResult == o.resetPasswordResult && isResendEnabled == o.isResendEnabled;
}

ForgotPasswordCubit::ForgotPasswordCubit(UserRepoProvider& repo, EventLog logEvent, QObject* parent)
    : Cubit(initialState(), parent), _repo(repo), _logEvent(std::move(logEvent)) {
  if (!_logEvent) throw std::invalid_argument("ForgotPasswordCubit: the event log is missing");
}

ForgotPasswordState ForgotPasswordCubit::initialState() {
  ForgotPasswordState s;
  s.forgotPasswordEnum = ForgotPasswordEnum::reEnterEmail;
  s.isResendEnabled = true;
  return s;
}

ForgotPasswordState ForgotPasswordCubit::copy() const {
  ForgotPasswordState next = state();
  next.kind = ForgotPasswordKind::ForgotPasswordState;
  next.emailVerificationResult.reset();
  next.resetPasswordResult.reset();
  return next;
}

void ForgotPasswordCubit::loadState() {
  ++_generation;
  emitState(initialState());
}

using password_form::withField;

void ForgotPasswordCubit::updateEmail(const QString& text) {
  emitState(withField(copy(), &ForgotPasswordState::email, text));
}
void ForgotPasswordCubit::updatePassword(const QString& text) {
  emitState(withField(copy(), &ForgotPasswordState::password, text));
}
void ForgotPasswordCubit::updateConfirmedPassword(const QString& text) {
  emitState(withField(copy(), &ForgotPasswordState::confirmedPassword, text));
}
void ForgotPasswordCubit::updateVerificationCode(const QString& text) {
  emitState(withField(copy(), &ForgotPasswordState::verificationCode, text));
}
void ForgotPasswordCubit::proceedToSetNewPassword() {
  emitState(withField(copy(), &ForgotPasswordState::forgotPasswordEnum,
                      ForgotPasswordEnum::setNewPassword));
}
void ForgotPasswordCubit::enableResendVerificationCode() {
  emitState(withField(copy(), &ForgotPasswordState::isResendEnabled, true));
}

QCoro::Task<> ForgotPasswordCubit::sendCodeToEmail(bool isResendVerificationCode) {
  ForgotPasswordState requested = state();
  requested.kind = ForgotPasswordKind::EmailVerificationRequestedState;
  if (isResendVerificationCode) {
    requested.verificationCode = QString("");
    requested.isResendEnabled = false;
  }
  emitState(requested);
  const int generation = _generation;
  UserRepoProvider* repo = &_repo;
  const std::string email = state().email.value_or("").toStdString();
  auto call = [repo, email] { return repo->verifyEmailForResetPassword(email); };
  const bool accepted = co_await offThread(this, call);
  if (generation != _generation || isResendVerificationCode) co_return;
  auto next = copy();
  if (accepted) next.forgotPasswordEnum = ForgotPasswordEnum::setNewPassword;
  next.emailVerificationResult = accepted;
  emitState(next);
}

QCoro::Task<> ForgotPasswordCubit::resetPassword() {
  ForgotPasswordState requested = state();
  requested.kind = ForgotPasswordKind::RestPasswordRequestedState;
  emitState(requested);
  const int generation = _generation;
  UserRepoProvider* repo = &_repo;
  const std::string email = state().email.value_or("").toStdString();
  const std::string code = state().verificationCode.value_or("").toStdString();
  const std::string password = state().password.value_or("").toStdString();
  auto call = [repo, email, code, password] { return repo->resetPassword(email, code, password); };
  const std::string answer = co_await offThread(this, call);
  if (generation != _generation) co_return;
  auto next = copy();
  if (answer == "success") {
    _logEvent("reset_password");
    next.forgotPasswordEnum = ForgotPasswordEnum::passwordResetSuccess;
  } else {
    next.resetPasswordResult = QString::fromStdString(answer);
  }
  emitState(next);
}

bool ForgotPasswordCubit::isNewPasswordStepComplete(const ForgotPasswordState& s) {
  return PasswordInput::validatePassword(s.password) && s.password == s.confirmedPassword &&
         s.verificationCode && s.verificationCode->trimmed().size() == 6;
}

QString ForgotPasswordCubit::validatePassword(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return "Please enter Password";
  if (PasswordInput::isWeakPassword(*text)) return password_form::kWeakPasswordMessage;
  if (text->trimmed().size() != text->size()) return "Password cannot start or end with spaces";
  return {};
}

QString ForgotPasswordCubit::validateEmail(const std::optional<QString>& text) {
  const QString email = text.value_or("");
  if (email.isEmpty()) return "Please enter Email Address";
  if (!EmailInput::validateEmail(email)) return "Please enter a valid email address";
  return {};
}

namespace {
bool isCodeError(const QString& result) {
  return result == "SRV_10417" || result == "SRV_10418" || result == "SRV_10419";
}
}  // namespace

QString ForgotPasswordCubit::codeMessage(const ForgotPasswordState& s) {
  const bool badLength = !s.verificationCode || s.verificationCode->trimmed().size() != 6;
  if ((s.resetPasswordResult && isCodeError(*s.resetPasswordResult)) || badLength) {
    return "The code you entered is incorrect. Please try again.";
  }
  return {};
}

QString ForgotPasswordCubit::newPasswordMessage(const ForgotPasswordState& s) {
  if (s.resetPasswordResult && !isCodeError(*s.resetPasswordResult)) {
    if (*s.resetPasswordResult == "SRV_10010") return "Password is missing";
    if (*s.resetPasswordResult == "SRV_10014") return password_form::kWeakPasswordMessage;
    return "Invalid credentials entered";
  }
  return validatePassword(s.password);
}

}  // namespace quorvel
