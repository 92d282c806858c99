#include "quorvel/user/state/registration_bloc.h"

#include <QDateTime>
#include <stdexcept>

#include "quorvel/shared/validation/email_input.h"
#include "quorvel/shared/validation/password_input.h"

namespace quorvel {

RegistrationBloc::RegistrationBloc(UserRepoProvider& repo, EventLog logEvent, Clock clock,
                                   QObject* parent)
    : Bloc(RegistrationState{}, parent),
      _repo(repo),
      _logEvent(std::move(logEvent)),
      _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {
  if (!_logEvent) throw std::invalid_argument("RegistrationBloc: the event log is missing");
  on<RegisterEvent>([this](const RegisterEvent& e) { return onRegister(e); });
  on<OnUserInputValidationEvent>([this](const OnUserInputValidationEvent& e) {
    const bool valid = isValidInput(e.email, e.password, e.confirmPassword);
    if (valid != state().isRegistrationEnabled) {
      emitState(RegistrationState{RegistrationKind::EnableRegistrationState, valid});
    }
  });
  on<ValidateSecretCodeEvent>([this](const ValidateSecretCodeEvent& e) {
    RegistrationState next{RegistrationKind::EnableVerifyCodeState};
    next.isVerifyEnabled = e.code.size() == 6;
    emitState(next);
  });
  on<RequestNewSecretCodeEvent>([this](const RequestNewSecretCodeEvent& e) { return onResend(e); });
  on<VerifyCodeEvent>([this](const VerifyCodeEvent& e) { return onVerify(e); });
  on<EnableResendSecretCodeEvent>([this](const EnableResendSecretCodeEvent& e) {
    RegistrationState next{RegistrationKind::EnableResendSecretCodeState};
    next.canResend = e.canResend;
    emitState(next);
  });
}

bool RegistrationBloc::isValidInput(const QString& email, const QString& password,
                                    const QString& confirmPassword) {
  return EmailInput::validateEmail(email) && PasswordInput::validatePassword(password) &&
         password.trimmed().size() == password.size() && confirmPassword == password;
}

QCoro::Task<> RegistrationBloc::onRegister(RegisterEvent event) {
  emitState(RegistrationState{RegistrationKind::RegistrationRequestedState});
  const std::string username = std::to_string(_clock());
  UserRepoProvider* repo = &_repo;
  const std::string email = event.email.toStdString();
  const std::string password = event.password.toStdString();
  auto call = [repo, email, password, username] {
    return repo->createUser(email, password, username);
  };
  const auto [key, value] = co_await offThread(this, call);
  if (key == "200") {
    _logEvent("user_registered");
    RegistrationState next{RegistrationKind::RegistrationSuccessState};
    next.email = QString::fromStdString(value);
    emitState(next);
  } else {
    RegistrationState next{RegistrationKind::RegistrationErrorState};
    next.errorCode = QString::fromStdString(key);
    emitState(next);
  }
}

QCoro::Task<> RegistrationBloc::onResend(RequestNewSecretCodeEvent event) {
  UserRepoProvider* repo = &_repo;
  const std::string email = event.email.toStdString();
  auto call = [repo, email] { return repo->resendVerificationCode(email); };
  const bool resent = co_await offThread(this, call);
  RegistrationState next{RegistrationKind::VerifyAccountState};
  next.isCodeResent = resent;
  emitState(next);
}

QCoro::Task<> RegistrationBloc::onVerify(VerifyCodeEvent event) {
  emitState(RegistrationState{RegistrationKind::RegistrationRequestedState});
  UserRepoProvider* repo = &_repo;
  const std::string email = event.email.toStdString();
  const std::string code = event.code.toStdString();
  auto call = [repo, email, code] { return repo->verifyEmailAccount(email, code); };
  const std::string result = co_await offThread(this, call);
  RegistrationState next{RegistrationKind::VerifyAccountState};
  next.verificationResult = QString::fromStdString(result);
  emitState(next);
}

}  // namespace quorvel
