// The application module's entry: the engine calls it with the host window's root widget and
// the message channels; the host's command-line arguments are ignored.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "quorvel/app/widgets/app_bootstrap.h"
#include "quorvel/app/widgets/app_view.h"
#include "quorvel/app/widgets/first_frame_probe.h"
#include "quorvel/app/widgets/screenshot_tour.h"
#include "quorvel/logging/app_events_logger.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/engine_channels.h"
#include "quorvel/shared/widgets/scroll_area_accessibility.h"
#include "vantro/app_context.h"
#include "velmora_ui/theme/theme_fonts.h"

extern "C" __attribute__((visibility("default"))) void vantro_main(
    quorvane::vantro::AppContext* context) {
  using namespace quorvel;
  QWidget* root = context->rootWidget();
  // Before any scroll area has an interface, the start-up pages' included.
  installGuardedScrollAreaAccessibility();
  auto* channels = new EngineChannels(context->messenger());
  channels->setParent(root);

  const QString assets = QString::fromStdString(context->assetsPath());
  setAssetFolder(assets);
  velmora::registerThemeFonts({QDir(assets).filePath("assets/fonts")});

  StartUpOptions options;
  options.serviceBaseUrl = qEnvironmentVariable("QV_SERVICE_BASE_URL").toStdString();
  if (!options.serviceBaseUrl.empty() && options.serviceBaseUrl.back() != '/') {
    options.serviceBaseUrl += '/';
  }
  // The catalogues beside the module's assets, else those of the build tree.
  const QString packaged = QDir(assets).filePath("packages/quorvane_belt_data");
  options.beltAssetRoot = QFileInfo::exists(packaged) ? assets.toStdString() : QV_BELT_ASSET_ROOT;

  installFirstFrameProbe(root);
  installScreenshotTour(root);
  appBootstrap(root, *channels, std::move(options), [channels](AppState& appState) -> QWidget* {
    auto* view = new AppView(appState, *channels);
    // The process ends without waiting for the analytics collector; events not yet sent stay
    // queued for the next start. The state outlives the view, and the view the connection.
    AppEventsLogger* events = &appState.logger();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, view, [events] { events->shutdown(); });
    return view;
  });
}
