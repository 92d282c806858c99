#include "quorvel/routing/widgets/router_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "quorvel/layouts/widgets/main_layout_view.h"
#include "quorvel/routing/widgets/screen_table.h"

namespace quorvel {

namespace {

// Shown for a route whose screen has not been built yet.
QWidget* placeholderPage(Routes route, const QString& id) {
  auto* page = new QWidget();
  page->setObjectName("placeholder_page");
  auto* column = new QVBoxLayout(page);
  const auto& info = routeInfo(route);
  QString text = screenNameOf(route);
  if (!info.title.isEmpty()) text = info.title + "\n" + text;
  if (!id.isEmpty()) text += "\n" + id;
  auto* label = new QLabel(text, page);
  label->setObjectName("placeholder_label");
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: #333333; font-size: 20px;");
  column->addWidget(label);
  return page;
}

bool isShellRoute(Routes route) {
  switch (route) {
    case Routes::landing:
    case Routes::login:
    case Routes::registration:
    case Routes::termsOfUse:
    case Routes::privacyNotice:
      return false;
    default:
      return true;
  }
}

}  // namespace

QString screenNameOf(Routes route) {
  switch (route) {
    case Routes::landing:
      return "LandingPage";
    case Routes::login:
      return "Login";
    case Routes::registration:
      return "Registration";
    case Routes::dashboard:
      return "DashboardScreen";
    case Routes::beltTypeSelection:
    case Routes::savedBeltTypeSelection:
      return "BeltSelectionScreen";
    case Routes::beltResult:
    case Routes::savedBeltResults:
      return "BeltResultsScreen";
    case Routes::driveHistory:
      return "DriveHistoryScreen";
    case Routes::help:
      return "HelpScreen";
    case Routes::profile:
      return "ProfileScreen";
    case Routes::driveDesign:
    case Routes::savedDriveDesign:
      return "DriveDesignScreen";
    case Routes::termsOfUse:
    case Routes::termsOfCondition:
      return "TermsOfUseScreen";
    case Routes::privacyNotice:
    case Routes::privacyPolicy:
      return "PrivacyNoticeScreen";
    case Routes::cookiePolicy:
      return "CookiePolicyScreen";
  }
  return {};
}

RouterView::RouterView(const ShellContext& shell, QWidget* parent)
    : QWidget(parent), _shell(shell) {
  setObjectName("router_view");
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  registerScreens(*this);
  if (_shell.router) {
    connect(_shell.router, &AppRouter::currentChanged, this, &RouterView::rebuild);
  }
}

void RouterView::setScreen(Routes route, ScreenFactory factory) {
  _screens[route] = std::move(factory);
}

QWidget* RouterView::buildScreen(Routes route, const QString& id) {
  if (auto found = _screens.find(route); found != _screens.end()) {
    return found->second(_shell, id);
  }
  return placeholderPage(route, id);
}

void RouterView::rebuild() {
  if (!_shell.router) return;
  const RouteMatch& match = _shell.router->current();
  const auto& info = routeInfo(match.route);
  const QString id = match.pathParameters.value("id");
  _shownRoute = match.route;
  QWidget* screen = buildScreen(match.route, id);

  // Another page of the shell: only the page area changes.
  if (isShellRoute(match.route) && _shellFrame && _content == _shellFrame) {
    _shellFrame->setPage(screen);
    return;
  }
  QWidget* next = nullptr;
  _shellFrame = nullptr;
  if (isShellRoute(match.route)) {
    auto* frame = new MainLayoutView(_shell, "title", screen, nullptr, this);
    _shellFrame = frame;
    next = frame;
  } else if (info.layout == Layout::restrictedLayout) {
    const bool signedIn = _shell.routing && _shell.routing->state().isUserLoggedIn;
    next =
        signedIn
            ? static_cast<QWidget*>(new MainLayoutView(_shell, info.title, screen, nullptr, this))
            : new RestrictedAccessLayoutView(_shell, info.title, screen, this);
  } else {
    next = screen;
    next->setParent(this);
  }
  if (_content) {
    _content->hide();
    _content->deleteLater();
  }
  _content = next;
  _layout->addWidget(next);
  next->show();
}

}  // namespace quorvel
