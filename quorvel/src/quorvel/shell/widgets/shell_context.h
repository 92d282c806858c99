// What the shell's screens receive from the root: the router, the app-wide holders they talk to
// and the host's channels. Passed by constructor; nothing is looked up globally.
#pragma once

#include <QString>
#include <functional>

#include "quorvel/shared/platform/platform_channels.h"
#include "quorvel/shared/state/provider.h"
#include "quorvel/shell/state/app_router.h"
#include "quorvel/shell/state/layout_cubit.h"

namespace quorvel {

class AppState;

struct ShellContext {
  AppRouter* router = nullptr;
  RoutingBloc* routing = nullptr;
  LayoutCubit* layout = nullptr;
  PlatformChannels* channels = nullptr;
  AppState* appState = nullptr;  // null in screen tests
  // The root's repositories and state holders; null in screen tests that need none.
  ProviderScope* providers = nullptr;
  // Usage events; the root sends them to the usage-event logger.
  std::function<void(const QString& name)> logEvent = [](const QString&) {};
  std::function<void(const QString& name)> logScreenView = [](const QString&) {};
};

}  // namespace quorvel
