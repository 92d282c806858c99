#include "quorvel/shell/state/routing_bloc.h"

#include "quorvel/shared/async/off_thread.h"
#include "vyrd/vyrd.h"

namespace quorvel {

RoutingState RoutingState::copyWith(std::optional<bool> isUserLoggedIn,
                                    std::optional<int> loggedOutIndex,
                                    std::optional<Routes> route) const {
  RoutingState next;
  next.loggedOutIndex = loggedOutIndex.value_or(this->loggedOutIndex);
  next.route = route.value_or(this->route);
  next.isUserLoggedIn = isUserLoggedIn.value_or(this->isUserLoggedIn);
  return next;
}

RoutingBloc::RoutingBloc(std::unique_ptr<SessionGateway> session,
                         RouterLoadingNotifier& loadingNotifier, QObject* parent)
    : Bloc(RoutingState{}, parent),
      _session(std::move(session)),
      _loadingNotifier(loadingNotifier) {
  on<Select>([this](const Select& event) {
    emitState(state().copyWith(std::nullopt, event.navIndex, event.route));
  });
  on<UpdateAuthStatus>([this](const UpdateAuthStatus&) { return onUpdateAuthStatus(); });
  on<ClearAuthStatus>([this](const ClearAuthStatus&) { return onClearAuthStatus(); });
}

// The loading flag is reset on every path, a failed read included, so that route protection
// never stays switched off.
QCoro::Task<> RoutingBloc::onUpdateAuthStatus() {
  _loadingNotifier.setLoading(true);
  bool signedIn = false;
  try {
    signedIn = co_await guarded(this, _session->isSignedIn());
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    _loadingNotifier.setLoading(false);
    throw;
  }
  emitState(state().copyWith(signedIn));
  _loadingNotifier.setLoading(false);
}

QCoro::Task<> RoutingBloc::onClearAuthStatus() {
  _loadingNotifier.setLoading(true);
  bool signedIn = false;
  try {
    co_await guarded(this, _session->clearSession());
    signedIn = co_await guarded(this, _session->isSignedIn());
  } catch (const ContextDestroyed&) {
    throw;
  } catch (...) {
    _loadingNotifier.setLoading(false);
    throw;
  }
  RoutingState cleared = state().copyWith(signedIn);
  cleared.clearedAuth = true;
  emitState(cleared);
  _loadingNotifier.setLoading(false);
}

namespace {

class VyrdSessionGateway : public SessionGateway, public QObject {
 public:
  explicit VyrdSessionGateway(vyrd::VYRD& vyrd) : _vyrd(vyrd) {}

  QCoro::Task<bool> isSignedIn() override {
    vyrd::VYRD* sdk = &_vyrd;
    auto read = [sdk] {
      const auto data = sdk->authenticationManager().getAuthenticationStoreData();
      return !data.userId.value_or("").empty() && !data.accessToken.value_or("").empty();
    };
    const bool signedIn = co_await offThread(this, read);
    co_return signedIn;
  }

  QCoro::Task<void> clearSession() override {
    vyrd::VYRD* sdk = &_vyrd;
    auto clear = [sdk] { sdk->authenticationManager().clearStore(); };
    co_await offThread(this, clear);
  }

 private:
  vyrd::VYRD& _vyrd;
};

}  // namespace

std::unique_ptr<SessionGateway> makeVyrdSessionGateway(vyrd::VYRD& vyrd) {
  return std::make_unique<VyrdSessionGateway>(vyrd);
}

}  // namespace quorvel
