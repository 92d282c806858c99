// The router's outlet: builds the page of the current route inside its frame. Pages of the
// shell share one main frame whose page area is swapped without transitions; bare pages and
// the individually framed legal pages replace the whole content.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "quorvel/shell/widgets/shell_context.h"

class QVBoxLayout;

namespace quorvel {

class MainLayoutView;

// Builds the screen of a route; `id` is the route's path parameter (empty when none).
using ScreenFactory = std::function<QWidget*(const ShellContext& shell, const QString& id)>;

class RouterView : public QWidget {
  Q_OBJECT

 public:
  RouterView(const ShellContext& shell, QWidget* parent = nullptr);

  // Screens of the features; a route without one shows a page naming its screen.
  void setScreen(Routes route, ScreenFactory factory);
  // Whether the route has a screen of its own (one built from a part the root leaves out has
  // none).
  bool hasScreen(Routes route) const { return _screens.contains(route); }

  const ShellContext& shell() const { return _shell; }
  // The frame or bare page now shown, and the route it shows.
  QWidget* content() const { return _content; }
  Routes shownRoute() const { return _shownRoute; }
  // Rebuilds the current page.
  void rebuild();

 private:
  QWidget* buildScreen(Routes route, const QString& id);

  ShellContext _shell;
  std::map<Routes, ScreenFactory> _screens;
  QVBoxLayout* _layout;
  QPointer<QWidget> _content;
  QPointer<MainLayoutView> _shellFrame;  // the shell route's frame, kept across its pages
  Routes _shownRoute = Routes::login;
};

// The name of the screen a route shows ("DashboardScreen").
QString screenNameOf(Routes route);

}  // namespace quorvel
