// Registration and e-mail verification. One app-wide instance serves the registration and
// sign-in screens; every verification dialog runs a private one.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "quorvel/shared/state/bloc.h"
#include "quorvel/user/repos/user_repo_provider.h"

namespace quorvel {

struct RegisterEvent {
  QString email;  // lower-cased by the form
  QString password;
  bool operator==(const RegisterEvent&) const = default;
};
struct OnUserInputValidationEvent {
  QString email, password, confirmPassword;
  bool operator==(const OnUserInputValidationEvent&) const = default;
};
struct ValidateSecretCodeEvent {
  QString code;
  bool operator==(const ValidateSecretCodeEvent&) const = default;
};
struct RequestNewSecretCodeEvent {
  QString email;
  bool operator==(const RequestNewSecretCodeEvent&) const = default;
};
struct VerifyCodeEvent {
  QString email, code;
  bool operator==(const VerifyCodeEvent&) const = default;
};
struct EnableResendSecretCodeEvent {
  bool canResend = false;
  bool operator==(const EnableResendSecretCodeEvent&) const = default;
};
using RegistrationEvent =
    std::variant<RegisterEvent, OnUserInputValidationEvent, ValidateSecretCodeEvent,
                 RequestNewSecretCodeEvent, VerifyCodeEvent, EnableResendSecretCodeEvent>;

struct RegistrationState {
  enum class Kind {
    RegistrationInitialState,
    EnableRegistrationState,
    RegistrationRequestedState,
    RegistrationSuccessState,
    RegistrationErrorState,
    VerifyAccountState,
    EnableVerifyCodeState,
    EnableResendSecretCodeState,
  };
  Kind kind = Kind::RegistrationInitialState;
  bool isRegistrationEnabled = false;
  QString email{};      // RegistrationSuccessState
  QString errorCode{};  // RegistrationErrorState
  bool isCodeResent = false;
  std::optional<QString> verificationResult{};  // VerifyAccountState
  bool isVerifyEnabled = false;                 // EnableVerifyCodeState
  bool canResend = false;                       // EnableResendSecretCodeState

  bool is(Kind k) const { return kind == k; }
  bool operator==(const RegistrationState&) const = default;
};
using RegistrationKind = RegistrationState::Kind;

class RegistrationBloc : public Bloc<RegistrationEvent, RegistrationState> {
 public:
  using Clock = std::function<std::int64_t()>;  // epoch milliseconds
  using EventLog = std::function<void(const std::string&)>;

  // `logEvent` (required, std::invalid_argument) receives the registration's usage event;
  // `clock` is the system's when empty.
  RegistrationBloc(UserRepoProvider& repo, EventLog logEvent, Clock clock = {},
                   QObject* parent = nullptr);

  // Whether the registration form's input may be sent.
  static bool isValidInput(const QString& email, const QString& password,
                           const QString& confirmPassword);

 private:
  QCoro::Task<> onRegister(RegisterEvent event);
  QCoro::Task<> onResend(RequestNewSecretCodeEvent event);
  QCoro::Task<> onVerify(VerifyCodeEvent event);

  UserRepoProvider& _repo;
  EventLog _logEvent;
  Clock _clock;
};

}  // namespace quorvel
