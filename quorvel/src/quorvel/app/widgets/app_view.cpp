#include "quorvel/app/widgets/app_view.h"

#include <QLocale>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/localization/app_localizations.h"
#include "quorvel/pdf/widgets/painter_pdf_repo.h"
#include "quorvel/routing/state/design_road_cubit.h"
#include "quorvel/routing/widgets/router_view.h"
#include "quorvel/shared/responsiveness_extentions.h"
#include "quorvel/shared/state/loader_manager.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/busy_overlay.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/scroll_area_accessibility.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shared/widgets/toast_overlay.h"
#include "velmora_ui/theme/app_theme.h"
#include "velmora_ui/theme/theme_style.h"
#include "velmora_ui/theme/velmora_ui_theme.h"

namespace quorvel {

AppView::AppView(AppState& appState, PlatformChannels& channels, const QString& initialLocation,
                 Scheduler scheduler, QWidget* parent)
    : QWidget(parent),
      _appState(appState),
      _toasts(new ToastManager(this)),
      _scheduler(std::move(scheduler)) {
  setObjectName("app_view");
  // Every dialog of the application inside the screen, with all of its text.
  installDialogScreenFit(this);
  // A screen reader's index past a scroll area's children is answered with nothing.
  installGuardedScrollAreaAccessibility();
  // One look of the scroll bars on every page and dialog (the pages are light).
  setStyleSheet(velmora::scrollBarStyleSheet(velmora::velmoraUIThemeLight().colorScheme));
  if (!_scheduler) {
    _scheduler = [](int delayMs, QObject* context, std::function<void()> task) {
      QTimer::singleShot(delayMs, context, std::move(task));
    };
  }
  _appState.getRepoProvider(_providers);
  _routerStorage = std::make_unique<SecureStorageProvider>(channels);
  _appRouter =
      std::make_unique<AppRouter>(_appState.routingBloc(), *_routerStorage, initialLocation);
  _appRouter->initialize();
  // The results holder's report pages are drawn here, on the UI side.
  if (!_appState.hasPdfRepo()) {
    AppEventsLogger* events = &_appState.logger();
    _appState.setPdfRepo(std::make_unique<PainterPdfRepo>(
        assetFolder(), [] { return QDate::currentDate(); },
        [events](const std::string& event) { events->logEvent(event); }));
  }
  _appState.getBlocProvider(_providers);
  // The design road's flows move through this view's router.
  ProviderScope* providers = &_providers;
  AppRouter* router = _appRouter.get();
  _providers.add(Provider<DesignRoadCubit>::lazy([providers, router] {
    return std::make_unique<DesignRoadCubit>(providers->get<BeltResultCubit>(),
                                             providers->get<DriveDesignCubit>(), *router);
  }));

  _shell.router = _appRouter.get();
  _shell.routing = &_appState.routingBloc();
  _shell.layout = &_providers.get<LayoutCubit>();
  _shell.channels = &channels;
  _shell.providers = &_providers;
  _shell.toasts = _toasts;
  _shell.loader = &_appState.loader();
  AppEventsLogger* logger = &_appState.logger();
  _shell.logEvent = [logger](const QString& name) { logger->logEvent(name.toStdString()); };
  _shell.logScreenView = [logger](const QString& name) {
    logger->logScreenView(name.toStdString());
  };
  _shell.setUserId = [logger](const QString& id) { logger->setUserId(id.toStdString()); };

  // Screens scale from the 1512 x 982 design size through ResponsiveExtensions of the window
  // size; the theme's font sizes follow the width factor.
  QPointer<AppView> self(this);
  velmora::applyTheme(this, velmora::makeAppTheme([self](double size) {
                        if (!self || self->width() <= 0) return size;
                        return ResponsiveExtensions(QSizeF(self->size())).scaledFontSize(size);
                      }));

  // The localisation scope of every screen below; the texts resolve to English whatever the
  // system prefers.
  installLocalizationScope(this, lookupAppLocalizations(AppLocalizationsDelegate::resolveLocale(
                                     QLocale::system().uiLanguages())));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toastChild = new QWidget();
  auto* toastLayout = new QVBoxLayout(toastChild);
  toastLayout->setContentsMargins(0, 0, 0, 0);
  _routerView = new RouterView(_shell, toastChild);
  toastLayout->addWidget(_routerView);
  auto* toasts = new ToastOverlay(toastChild, _toasts->overlayKey());
  _overlayHost = new BusyOverlayHost(toasts, this);
  _overlayHost->attachTo(_appState.loader());
  layout->addWidget(_overlayHost);
  _routerView->rebuild();
}

AppView::~AppView() = default;

void AppView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window()) window()->setWindowTitle("Quorvel");
  _shell.layout->calcScreen(width());
}

void AppView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _shell.layout->calcScreen(width());
  // Each size change re-checks the width class once more 400 ms later, with the width at that
  // moment; the checks are not merged.
  LayoutCubit* layout = _shell.layout;
  _scheduler(kWidthRecheckMs, this, [this, layout] { layout->calcScreen(width()); });
}

}  // namespace quorvel
