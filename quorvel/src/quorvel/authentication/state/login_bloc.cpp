#include "quorvel/authentication/state/login_bloc.h"

#include <stdexcept>

#include "quorvel/shared/validation/email_input.h"
#include "vyrd/errors/errors.h"

namespace quorvel {

using LoginKind = LoginState::Kind;

LoginBloc::LoginBloc(vyrd::AuthenticationRepo& repo, Logger logger, QObject* parent)
    : Bloc(LoginState{}, parent), _repo(repo), _logger(std::move(logger)) {
  if (!_logger.setUserId || !_logger.logEvent) {
    throw std::invalid_argument("LoginBloc: the usage-event logger is missing");
  }
  on<LoginUserEvent>([this](const LoginUserEvent& e) { return onLogin(e); });
  on<LoginInputValidationEvent>([this](const LoginInputValidationEvent& e) {
    const bool valid = EmailInput::validateEmail(e.email) && !e.password.isEmpty();
    if (valid != state().isLoginEnabled) emitState(LoginState{LoginKind::LoginState, valid});
  });
}

QCoro::Task<> LoginBloc::onLogin(LoginUserEvent event) {
  emitState(LoginState{LoginKind::LoginRequestedState});
  vyrd::AuthenticationRepo* repo = &_repo;
  const std::string email = event.email.toStdString();
  const std::string password = event.password.toStdString();
  auto call = [repo, email, password] { return repo->login(email, password); };
  const vyrd::LoginResult result = co_await offThread(this, call);
  if (result.result == vyrd::ApiResult::success && result.user &&
      !result.user->accessToken.empty() && !result.user->userId.empty()) {
    _logger.setUserId(result.user->userId);
    _logger.logEvent("login_in");
    LoginState next{LoginKind::LoginSuccessState};
    next.withoutCatalogueKey = result.withoutCatalogueKey;
    emitState(next);
    co_return;
  }
  if (result.result == vyrd::ApiResult::failure && result.error) {
    try {
      std::rethrow_exception(result.error);
    } catch (const vyrd::HttpRequestError& e) {
      if (e.statusCode == 403 && e.code == "SRV_10022") {
        LoginState next{LoginKind::LoginUnverifiedState};
        next.email = event.email;
        emitState(next);
        co_return;
      }
    } catch (...) {
    }
  }
  emitState(LoginState{LoginKind::LoginFailureState});
}

}  // namespace quorvel
