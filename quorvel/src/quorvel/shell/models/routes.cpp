#include "quorvel/shell/models/routes.h"

#include <QRegularExpression>
#include <stdexcept>

namespace quorvel {

namespace {

const QString kDashboardPath = QStringLiteral("/dashboard");

std::vector<RouteInfo> buildTable() {
  using L = Layout;
  return {
      {Routes::landing, "/landing", L::loggedOutLayout, std::nullopt, ""},
      {Routes::login, "/", L::loggedOutLayout, std::nullopt, "Log In"},
      {Routes::registration, "/registration", L::loggedOutLayout, std::nullopt, "Register"},
      {Routes::dashboard, "/dashboard", L::loggedInLayout, 0, "Dashboard"},
      {Routes::beltTypeSelection, "beltTypeSelection", L::loggedInLayout, 0,
       "Belt Type and Section"},
      {Routes::beltResult, "beltResult", L::loggedInLayout, 0, "Drive Solution Summary"},
      {Routes::driveHistory, "/driveHistory", L::loggedInLayout, 1, "Drive History"},
      {Routes::help, "/help", L::loggedInLayout, 2, "Help"},
      {Routes::profile, "/profile", L::loggedInLayout, 3, "Profile"},
      {Routes::driveDesign, "driveDesign", L::loggedInLayout, 0, "Drive Layout"},
      {Routes::termsOfUse, "/termsOfUse", L::restrictedLayout, 7, "Terms of Use"},
      {Routes::privacyNotice, "/privacyNotice", L::restrictedLayout, 8, "Privacy Notice"},
      {Routes::termsOfCondition, "/termsOfCondition", L::loggedInLayout, 7, "Terms of Use"},
      {Routes::privacyPolicy, "/privacyPolicy", L::loggedInLayout, 8, "Privacy Notice"},
      {Routes::cookiePolicy, "/cookiePolicy", L::loggedInLayout, 9, "Cookie Policy"},
      {Routes::savedBeltTypeSelection, "beltTypeSelection/:id", L::loggedInLayout, 0,
       "Belt Type and Section"},
      {Routes::savedDriveDesign, "driveDesign/:id", L::loggedInLayout, 0, "Drive Layout"},
      {Routes::savedBeltResults, "beltResult/:id", L::loggedInLayout, 0, "Drive Solution Summary"},
  };
}

// The full path pattern: children of the dashboard hang below "/dashboard/".
QString fullPattern(const RouteInfo& info) {
  return info.path.startsWith('/') ? info.path : kDashboardPath + '/' + info.path;
}

QStringList segments(const QString& path) {
  return path.split('/', Qt::SkipEmptyParts);
}

}  // namespace

const std::vector<RouteInfo>& allRoutes() {
  static const std::vector<RouteInfo> table = buildTable();
  return table;
}

const RouteInfo& routeInfo(Routes route) {
  const auto index = static_cast<std::size_t>(route);
  const auto& table = allRoutes();
  if (index >= table.size()) throw std::out_of_range("Unknown route");
  return table[index];
}

std::optional<Routes> getLoggedOutIndex(int index) {
  for (const auto& info : allRoutes()) {
    if (info.navIndex == index) return info.route;
  }
  return std::nullopt;
}

bool isUnProtectedRoute(const QString& location) {
  return location == QStringLiteral("/") || location == QStringLiteral("/registration");
}

QString locationOf(Routes route, const QHash<QString, QString>& pathParameters) {
  QStringList parts;
  for (const auto& segment : segments(fullPattern(routeInfo(route)))) {
    parts << (segment.startsWith(':') ? pathParameters.value(segment.mid(1)) : segment);
  }
  return '/' + parts.join('/');
}

std::optional<RouteMatch> matchLocation(const QString& location) {
  QString path = location;
  const auto cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  if (cut >= 0) path.truncate(cut);
  if (!path.startsWith('/')) return std::nullopt;
  const QStringList wanted = segments(path);
  for (const auto& info : allRoutes()) {
    const QStringList pattern = segments(fullPattern(info));
    if (pattern.size() != wanted.size()) continue;
    RouteMatch match{info.route, {}};
    bool same = true;
    for (qsizetype i = 0; i < pattern.size() && same; ++i) {
      if (pattern[i].startsWith(':')) {
        match.pathParameters.insert(pattern[i].mid(1), wanted[i]);
      } else {
        same = pattern[i] == wanted[i];
      }
    }
    if (same) return match;
  }
  return std::nullopt;
}

}  // namespace quorvel
