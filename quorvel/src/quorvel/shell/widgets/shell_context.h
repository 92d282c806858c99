// What the shell's screens receive from the root: the router, the layout, the host's channels
// and the root's holders by type. The composing code (routing/, layouts/) looks holders up there
// and hands each screen its own by constructor; nothing is looked up globally.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

#include "quorvel/shared/platform/platform_channels.h"
#include "quorvel/shared/state/provider.h"
#include "quorvel/shell/state/app_router.h"
#include "quorvel/shell/state/layout_cubit.h"

namespace quorvel {

class LoaderManager;
class ToastManager;

struct ShellContext {
  AppRouter* router = nullptr;
  RoutingBloc* routing = nullptr;
  LayoutCubit* layout = nullptr;
  PlatformChannels* channels = nullptr;
  // The root's repositories and state holders; null in screen tests that need none.
  ProviderScope* providers = nullptr;
  // The root's toasts and the count behind its busy overlay; null in screen tests that need
  // neither.
  ToastManager* toasts = nullptr;
  LoaderManager* loader = nullptr;
  // Usage events; the root sends them to the usage-event logger.
  std::function<void(const QString& name)> logEvent = [](const QString&) {};
  std::function<void(const QString& name)> logScreenView = [](const QString&) {};
  // The signed-in user's id for the usage events.
  std::function<void(const QString& userId)> setUserId = [](const QString&) {};
};

// The root's toasts, for a screen that shows them; a context without them is a composing error.
inline ToastManager& toastsOf(const ShellContext& shell) {
  if (!shell.toasts) throw std::logic_error("the shell context has no ToastManager");
  return *shell.toasts;
}

}  // namespace quorvel
