// Sign-in of the sign-in page; each page instance owns one.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <variant>

#include "quorvel/shared/state/bloc.h"
#include "vyrd/provider/authentication_repo.h"

namespace quorvel {

struct LoginUserEvent {
  QString email, password;  // exactly as entered
  bool operator==(const LoginUserEvent&) const = default;
};
struct LoginInputValidationEvent {
  QString email, password;
  bool operator==(const LoginInputValidationEvent&) const = default;
};
using LoginEvent = std::variant<LoginUserEvent, LoginInputValidationEvent>;

struct LoginState {
  enum class Kind {
    LoginState,
    LoginRequestedState,
    LoginSuccessState,
    LoginFailureState,
    LoginUnverifiedState,
  };
  Kind kind = Kind::LoginState;
  bool isLoginEnabled = false;
  QString email{};  // LoginUnverifiedState
  // LoginSuccessState: signed in, but the catalogue key could not be fetched, so calculations
  // stay unavailable until the next sign-in.
  bool withoutCatalogueKey = false;

  bool is(Kind k) const { return kind == k; }
  bool operator==(const LoginState&) const = default;
};

class LoginBloc : public Bloc<LoginEvent, LoginState> {
 public:
  // Where a sign-in's user id and event go; both are required (std::invalid_argument).
  struct Logger {
    std::function<void(const std::string&)> setUserId;
    std::function<void(const std::string&)> logEvent;
  };
  LoginBloc(vyrd::AuthenticationRepo& repo, Logger logger, QObject* parent = nullptr);

 private:
  QCoro::Task<> onLogin(LoginUserEvent event);

  vyrd::AuthenticationRepo& _repo;
  Logger _logger;
};

}  // namespace quorvel
