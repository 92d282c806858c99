#include "quorvel/routing/widgets/design_road_screens.h"
#include "quorvel/pdf/repos/pdf_download_handler.h"
#include "quorvel/pdf/widgets/manual_pdf.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/belt_result_cubit.h"
#include "quorvel/belt_results/state/saved_project_history.h"
#include "quorvel/belt_results/widgets/belt_result_grid.h"
#include "quorvel/belt_results/widgets/belt_results_screen.h"
#include "quorvel/drive_design/state/drive_design_cubit.h"
#include "quorvel/drive_design/state/saved_project_mapping.h"
#include "quorvel/drive_design/widgets/drive_design_screen.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/profile/repos/profile_repo.h"
#include "quorvel/routing/models/drawing_png.h"
#include "quorvel/routing/state/design_road_cubit.h"
#include "quorvel/routing/widgets/project_save_dialogs.h"
#include "quorvel/routing/widgets/router_view.h"
#include "quorvel/routing/widgets/screen_needs.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/retire_widget.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/state/main_layout_links.h"

namespace quorvel {

namespace {

// A unit preference of the signed-in user's profile, when the profile has been read.
std::optional<std::string> profileUnit(const ShellContext& shell, const QString& key) {
  if (!shell.providers || !shell.providers->has<ProfileRepo>()) return std::nullopt;
  const auto& map = shell.providers->get<ProfileRepo>().userProfileMap;
  if (!map || !map->contains(key)) return std::nullopt;
  return map->value(key).toStdString();
}

std::optional<QString> idOf(const QString& id) {
  return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

QWidget* designScreen(const ShellContext& shell, const QString& id) {
  ProviderScope& providers = *shell.providers;
  DesignRoadCubit* road = &providers.get<DesignRoadCubit>();
  DriveDesignScreenArgs args;
  args.id = idOf(id);
  args.dimension = profileUnit(shell, "dimension");
  args.power = profileUnit(shell, "power");
  args.force = profileUnit(shell, "force");
  args.log = shell.logEvent;
  args.logScreenView = shell.logScreenView;
  args.onProceed = [road](const QImage& drawing, const std::optional<QString>& savedId) {
    road->openResults(drawingPng(drawing), savedId);
  };
  args.onBack = [road, savedId = args.id] { road->leaveDesign(savedId); };
  return new DriveDesignScreen(providers.get<DriveDesignCubit>(),
                               providers.get<ServiceFactorCubit>(), std::move(args));
}

// Saving, help and the reports, over the root's repositories and the design holders; a root
// that leaves the repositories out (screen tests of the route) gives the page neither.
void addSavingAndReports(const ShellContext& shell, BeltResultsScreen::Actions& actions) {
  if (!hasSaveDialog(shell)) return;
  ProviderScope& providers = *shell.providers;
  DriveDesignCubit* design = &providers.get<DriveDesignCubit>();
  ServiceFactorCubit* factors = &providers.get<ServiceFactorCubit>();
  SummaryHeaderScope header;
  header.save = saveDialogScopeOf(shell);
  header.save.currentDesign = [design, factors] {
    return savedProjectOf(design->state(), factors->state());
  };
  header.help = helpScopeOf(shell);
  actions.header = std::move(header);

  DownloadLayoutScope downloads;
  downloads.isExistingDriveDesign = [design] {
    return design->state().driveDesignType != DriveDesignType::newDriveDesign;
  };
  downloads.serviceFactors = [design] {
    return std::make_pair(design->state().serviceFactorVBelt,
                          design->state().serviceFactorSynchronous);
  };
  ProfileRepo* profile = providers.has<ProfileRepo>() ? &providers.get<ProfileRepo>() : nullptr;
  downloads.profileSettings = [profile] {
    ReportSettings settings;
    if (!profile || !profile->userProfileMap) return settings;
    for (auto it = profile->userProfileMap->cbegin(); it != profile->userProfileMap->cend(); ++it) {
      settings.insert(it.key(), it.value());
    }
    return settings;
  };
  actions.downloads = std::move(downloads);
}

QWidget* resultsScreen(const ShellContext& shell, const QString& id) {
  ProviderScope& providers = *shell.providers;
  DesignRoadCubit* road = &providers.get<DesignRoadCubit>();
  BeltResultsScreen::Actions actions;
  actions.back = [road, savedId = idOf(id)] { road->leaveResults(savedId); };
  actions.goToDashboard = [router = shell.router] { goToRoute(*router, Routes::dashboard); };
  if (providers.has<BeltSelectionLink>()) {
    BeltSelectionLink* selection = &providers.get<BeltSelectionLink>();
    actions.clearBeltSelection = [selection] { selection->clearBeltSelection(); };
  }
  actions.logEvent = shell.logEvent;
  actions.logScreenView = shell.logScreenView;
  actions.toasts = &toastsOf(shell);
  addSavingAndReports(shell, actions);
  std::optional<std::string> savedId;
  if (!id.isEmpty()) savedId = id.toStdString();
  // The calculation starts before the page is built, which then logs its view.
  road->calculate();
  return new BeltResultsScreen(providers.get<BeltResultCubit>(), providers.get<DriveDesignCubit>(),
                               savedId, profileUnit(shell, "dimension"), std::move(actions));
}

}  // namespace

HelpScope helpScopeOf(const ShellContext& shell) {
  return HelpScope{shell.channels, assetFolder(), manualPdf, PdfDownloadHandler::downloadPdf,
                   shell.toasts};
}

QWidget* whenCalculationEnds(const ShellContext& shell, std::function<QWidget*()> build) {
  DesignRoadCubit& road = shell.providers->get<DesignRoadCubit>();
  if (!road.isCalculating()) return build();
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("calculation_wait_page"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* busy = new QProgressBar(page);
  busy->setObjectName(QStringLiteral("calculation_wait_indicator"));
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setMaximumWidth(240);
  column->addWidget(busy, 0, Qt::AlignCenter);
  road.whenCalculationEnds(page, [busy, column, build = std::move(build)] {
    retireWidget(busy);
    column->addWidget(build(), 1);
  });
  return page;
}

void registerDesignRoadScreens(RouterView& view) {
  const ShellContext& shell = view.shell();
  const auto design = [](const ShellContext& shell, const QString& id) {
    return whenCalculationEnds(shell, [shell, id] { return designScreen(shell, id); });
  };
  for (Routes route : {Routes::driveDesign, Routes::savedDriveDesign, Routes::beltResult,
                       Routes::savedBeltResults}) {
    const bool results = route == Routes::beltResult || route == Routes::savedBeltResults;
    if (!composes(shell, route,
                  {shellRouter(shell), provided<DesignRoadCubit>(shell, "DesignRoadCubit"),
                   provided<DriveDesignCubit>(shell, "DriveDesignCubit"),
                   provided<ServiceFactorCubit>(shell, "ServiceFactorCubit"),
                   provided<BeltResultCubit>(shell, "BeltResultCubit")})) {
      continue;
    }
    // The results page saves and makes the reports over the root's repositories.
    if (results) composes(shell, route, savingNeeds(shell));
    view.setScreen(route, results ? ScreenFactory(resultsScreen) : ScreenFactory(design));
  }
}

}  // namespace quorvel
