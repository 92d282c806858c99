// The application's route table: every page with its path, page frame, navigation index and
// title, and the path matching of the router.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quorvel {

// Page frame kinds, in their fixed order.
enum class Layout { loggedInLayout = 0, loggedOutLayout = 1, restrictedLayout = 2 };

// The 18 routes in table order; getLoggedOutIndex depends on that order.
enum class Routes {
  landing,
  login,
  registration,
  dashboard,
  beltTypeSelection,
  beltResult,
  driveHistory,
  help,
  profile,
  driveDesign,
  termsOfUse,
  privacyNotice,
  termsOfCondition,
  privacyPolicy,
  cookiePolicy,
  savedBeltTypeSelection,
  savedDriveDesign,
  savedBeltResults,
};

struct RouteInfo {
  Routes route;
  // The route's path and name; without a leading slash for children of the dashboard.
  QString path;
  Layout layout;
  std::optional<int> navIndex;
  QString title;
};

// Every route in table order.
const std::vector<RouteInfo>& allRoutes();
const RouteInfo& routeInfo(Routes route);

// The first route in table order whose navigation index equals index.
std::optional<Routes> getLoggedOutIndex(int index);

// True for the sign-in and registration locations only.
bool isUnProtectedRoute(const QString& location);

// The route's full location with its path parameters filled in ("/dashboard/beltResult/42").
// A parameter the path names but the map lacks is left empty.
QString locationOf(Routes route, const QHash<QString, QString>& pathParameters = {});

struct RouteMatch {
  Routes route;
  QHash<QString, QString> pathParameters;
};

// The route a location (path only; a query or fragment is ignored) resolves to, or none when
// no route matches. Parameters match one non-empty path segment; a trailing slash is ignored.
std::optional<RouteMatch> matchLocation(const QString& location);

}  // namespace quorvel
