#include "quorvel/shell/state/app_router.h"

#include <QLoggingCategory>

#include "quorvel/shared/secure_storage/secure_store_keys.h"
#include "quorvel/shell/models/redirect.h"

namespace quorvel {

namespace {
Q_LOGGING_CATEGORY(lcRouter, "quorvel.routing")
// Bounds a redirect loop; the rules never chain more than two steps.
constexpr int kMaxRedirects = 8;
}  // namespace

AppRouter::AppRouter(RoutingBloc& routingBloc, SecureStorageProvider& secureStorage,
                     const QString& initialLocation, QObject* parent)
    : QObject(parent), _routingBloc(routingBloc), _secureStorage(secureStorage) {
  auto first = resolve(initialLocation.isEmpty() ? QStringLiteral("/") : initialLocation);
  if (!first) first = resolve("/");
  _stack.push_back(*first);
  connect(&routingBloc.loadingNotifier(), &RouterLoadingNotifier::changed, this,
          &AppRouter::refresh);
}

QCoro::Task<> AppRouter::initialize() {
  QPointer<AppRouter> self(this);
  auto stored = co_await _secureStorage.getAsync(secure_store_keys::isFirstTimeUser);
  if (!self) co_return;
  // An unreadable store counts as a returning user: the landing page is only a welcome.
  _firstTimeUser = stored.ok() && !stored.value().has_value();
  refresh();
}

QCoro::Task<Result<void>> AppRouter::updateIsFirstTimeUserFlag() {
  _firstTimeUser = false;
  auto stored = co_await _secureStorage.addAsync(secure_store_keys::isFirstTimeUser, "true");
  co_return stored;
}

std::optional<AppRouter::Entry> AppRouter::resolve(const QString& requested) const {
  QString location = requested;
  for (int step = 0; step < kMaxRedirects; ++step) {
    auto match = matchLocation(location);
    if (!match) return std::nullopt;
    RedirectInput input;
    input.location = location.section('?', 0, 0).section('#', 0, 0);
    input.firstTimeUser = _firstTimeUser;
    input.signedIn = _routingBloc.state().isUserLoggedIn;
    input.loading = _routingBloc.loadingNotifier().isLoading();
    auto next = redirect(input);
    if (!next) return Entry{location, *match};
    location = *next;
  }
  qCWarning(lcRouter) << "redirect loop from" << requested;
  return std::nullopt;
}

void AppRouter::go(const QString& location) {
  auto entry = resolve(location);
  if (!entry) {
    qCWarning(lcRouter) << "no route for" << location;
    emit notFound(location);
    return;
  }
  _stack.clear();
  _stack.push_back(*entry);
  showTop(true);
}

void AppRouter::push(const QString& location) {
  auto entry = resolve(location);
  if (!entry) {
    qCWarning(lcRouter) << "no route for" << location;
    emit notFound(location);
    return;
  }
  // A redirect replaces the stack: pushing a page one may not see leads elsewhere entirely.
  if (matchLocation(location)->route != entry->match.route) _stack.clear();
  _stack.push_back(*entry);
  showTop(true);
}

bool AppRouter::pop() {
  if (_stack.size() < 2) return false;
  _stack.pop_back();
  showTop(true);
  return true;
}

void AppRouter::refresh() {
  auto entry = resolve(currentLocation());
  if (!entry) return;
  if (entry->location == currentLocation()) {
    showTop(false);
    return;
  }
  _stack.clear();
  _stack.push_back(*entry);
  showTop(true);
}

void AppRouter::showTop(bool changed) {
  // The navigation index follows the page; the routing state's route stays.
  const auto& info = routeInfo(current().route);
  Select select;
  select.navIndex = info.navIndex;
  select.route = _routingBloc.state().route;
  _routingBloc.add(select);
  if (changed) emit currentChanged();
}

void goToRoute(AppRouter& router, Routes route) {
  Select select;
  select.navIndex = routeInfo(route).navIndex;
  select.route = route;
  router.routingBloc().add(select);
  router.go(locationOf(route));
}

void pushRoute(AppRouter& router, Routes route, const QHash<QString, QString>& pathParameters) {
  Select select;
  select.navIndex = routeInfo(route).navIndex;
  select.route = route;
  router.routingBloc().add(select);
  router.push(locationOf(route, pathParameters));
}

}  // namespace quorvel
