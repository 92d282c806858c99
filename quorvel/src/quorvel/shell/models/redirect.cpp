#include "quorvel/shell/models/redirect.h"

#include "quorvel/shell/models/routes.h"

namespace quorvel {

namespace {

std::optional<QString> decide(const RedirectInput& in) {
  const QString& location = in.location;
  const bool legalPage =
      location == QStringLiteral("/privacyNotice") || location == QStringLiteral("/termsOfUse");
  const QString landing = QStringLiteral("/landing");
  if (legalPage && in.firstTimeUser) return std::nullopt;
  if (in.firstTimeUser && location != landing) return landing;
  if (location == landing) {
    if (in.firstTimeUser) return landing;
    return in.signedIn ? QStringLiteral("/dashboard") : QStringLiteral("/");
  }
  if (!in.loading && !legalPage) {
    const bool open = isUnProtectedRoute(location);
    if (open && in.signedIn) return QStringLiteral("/dashboard");
    if (!open && !in.signedIn) return QStringLiteral("/");
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> redirect(const RedirectInput& input) {
  auto target = decide(input);
  if (target && *target == input.location) return std::nullopt;
  return target;
}

}  // namespace quorvel
