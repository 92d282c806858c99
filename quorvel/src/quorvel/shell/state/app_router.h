// Our router: a stack of locations resolved against the route table, the redirect rules applied
// to every request and re-applied whenever the session check starts or ends. Screens follow
// `currentChanged`; the shell swaps its page area without transitions.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "quorvel/shared/secure_storage/secure_storage_provider.h"
#include "quorvel/shell/models/routes.h"
#include "quorvel/shell/state/router_loading_notifier.h"
#include "quorvel/shell/state/routing_bloc.h"

namespace quorvel {

class AppRouter : public QObject {
  Q_OBJECT

 public:
  // Every reference must outlive the router. Starts at `initialLocation` ("/" when empty).
  AppRouter(RoutingBloc& routingBloc, SecureStorageProvider& secureStorage,
            const QString& initialLocation = "/", QObject* parent = nullptr);

  // Reads whether the landing page was passed on this machine, then re-runs the redirect.
  QCoro::Task<> initialize();
  bool isFirstTimeUser() const { return _firstTimeUser; }
  // The landing page is passed: the flag drops at once and the mark is stored.
  QCoro::Task<Result<void>> updateIsFirstTimeUserFlag();

  // Replaces the whole stack with the location (after redirects).
  void go(const QString& location);
  // Puts the location on top of the current page; it becomes the current location too.
  void push(const QString& location);
  // Back to the page below; false when there is none.
  bool pop();
  // Re-runs the redirect for the current location.
  void refresh();

  // The page on top, and its location.
  const RouteMatch& current() const { return _stack.back().match; }
  QString currentLocation() const { return _stack.back().location; }
  int depth() const { return static_cast<int>(_stack.size()); }

  RoutingBloc& routingBloc() { return _routingBloc; }

 signals:
  // The page on top changed (a new page, or the same route with other parameters).
  void currentChanged();
  // A location matched no route: the router's own error case.
  void notFound(const QString& location);

 private:
  struct Entry {
    QString location;
    RouteMatch match;
  };
  std::optional<Entry> resolve(const QString& location) const;
  void showTop(bool changed);

  RoutingBloc& _routingBloc;
  SecureStorageProvider& _secureStorage;
  bool _firstTimeUser = false;
  std::vector<Entry> _stack;
};

// Navigation that every screen uses: select the route in the routing holder, then replace the
// page stack (goToRoute) or push the page on top (pushRoute).
void goToRoute(AppRouter& router, Routes route);
void pushRoute(AppRouter& router, Routes route, const QHash<QString, QString>& pathParameters = {});

}  // namespace quorvel
