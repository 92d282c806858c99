// The routing state holder: the navigation index, the route last selected and whether a session
// is stored. Its cleared state is the application-wide signal that the session is gone.
#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "quorvel/shared/state/bloc.h"
#include "quorvel/shell/models/routes.h"
#include "quorvel/shell/state/router_loading_notifier.h"
#include "quorvel/shell/state/session_gateway.h"

namespace quorvel {

struct RoutingState {
  int loggedOutIndex = 0;
  Routes route = Routes::registration;
  bool extraFlag = false;
  bool isUserLoggedIn = false;
  // A ClearedAuthState: emitted after the stored session was cleared. Any two cleared states
  // are equal, whatever their other fields.
  bool clearedAuth = false;

  RoutingState copyWith(std::optional<bool> isUserLoggedIn = std::nullopt,
                        std::optional<int> loggedOutIndex = std::nullopt,
                        std::optional<Routes> route = std::nullopt) const;
  bool isClearedAuthState() const { return clearedAuth; }

  friend bool operator==(const RoutingState& a, const RoutingState& b) {
    if (a.clearedAuth || b.clearedAuth) return a.clearedAuth == b.clearedAuth;
    return a.loggedOutIndex == b.loggedOutIndex && a.route == b.route &&
           a.extraFlag == b.extraFlag && a.isUserLoggedIn == b.isUserLoggedIn;
  }
};

struct Select {
  std::optional<int> navIndex;
  Routes route;
};
struct UpdateAuthStatus {};
struct ClearAuthStatus {};
using RoutingEvent = std::variant<Select, UpdateAuthStatus, ClearAuthStatus>;

class RoutingBloc : public Bloc<RoutingEvent, RoutingState> {
 public:
  // `session` is owned; `loadingNotifier` must outlive the holder.
  RoutingBloc(std::unique_ptr<SessionGateway> session, RouterLoadingNotifier& loadingNotifier,
              QObject* parent = nullptr);

  RouterLoadingNotifier& loadingNotifier() { return _loadingNotifier; }

 private:
  QCoro::Task<> onUpdateAuthStatus();
  QCoro::Task<> onClearAuthStatus();

  std::unique_ptr<SessionGateway> _session;
  RouterLoadingNotifier& _loadingNotifier;
};

}  // namespace quorvel
