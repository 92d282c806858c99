// The root of the UI: the providers of the application state, the router, and the frame around
// every page: width classification, busy overlay, toasts, theme and title.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "quorvel/app/state/app_state.h"
#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

class RouterView;
class BusyOverlayHost;
class ToastManager;

class AppView : public QWidget {
  Q_OBJECT

 public:
  // Schedules `task` after `delayMs`; QTimer::singleShot unless a test drives it.
  using Scheduler = std::function<void(int delayMs, QObject* context, std::function<void()> task)>;
  static constexpr int kWidthRecheckMs = 400;

  // `appState` and `channels` outlive the view. The router starts at `initialLocation`.
  AppView(AppState& appState, PlatformChannels& channels, const QString& initialLocation = "/",
          Scheduler scheduler = {}, QWidget* parent = nullptr);
  ~AppView() override;

  ProviderScope& providers() { return _providers; }
  AppRouter& appRouter() { return *_appRouter; }
  const ShellContext& shell() const { return _shell; }
  ToastManager& toasts() const { return *_toasts; }
  RouterView* routerView() const { return _routerView; }
  BusyOverlayHost* overlayHost() const { return _overlayHost; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  AppState& _appState;
  ToastManager* _toasts;
  ProviderScope _providers;
  std::unique_ptr<SecureStorageProvider> _routerStorage;
  std::unique_ptr<AppRouter> _appRouter;
  ShellContext _shell;
  Scheduler _scheduler;
  RouterView* _routerView;
  BusyOverlayHost* _overlayHost;
};

}  // namespace quorvel
