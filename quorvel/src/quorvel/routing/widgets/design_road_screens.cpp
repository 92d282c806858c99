#include "quorvel/routing/widgets/design_road_screens.h"
#include "quorvel/pdf/repos/pdf_download_handler.h"
#include "quorvel/pdf/widgets/manual_pdf.h"

#include <QBuffer>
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
#include "quorvel/routing/widgets/project_save_dialogs.h"
#include "quorvel/routing/widgets/router_view.h"
#include "quorvel/service_factor/state/service_factor_cubit.h"
#include "quorvel/shared/widgets/app_assets.h"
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
  auto& design = providers.get<DriveDesignCubit>();
  auto& results = providers.get<BeltResultCubit>();
  DriveDesignScreenArgs args;
  args.id = idOf(id);
  args.dimension = profileUnit(shell, "dimension");
  args.power = profileUnit(shell, "power");
  args.log = shell.logEvent;
  args.logScreenView = shell.logScreenView;
  args.onProceed = [shell, &results, &design](const QImage& drawing,
                                              const std::optional<QString>& savedId) {
    openResults(shell, results, design, drawing, savedId);
  };
  args.onBack = [router = shell.router, savedId = args.id] {
    if (!router || router->pop()) return;
    // Opened directly: the belt selection it belongs to.
    if (savedId) {
      pushRoute(*router, Routes::savedBeltTypeSelection, {{"id", *savedId}});
    } else {
      goToRoute(*router, Routes::beltTypeSelection);
    }
  };
  return new DriveDesignScreen(design, providers.get<ServiceFactorCubit>(), std::move(args));
}

// Saving, help and the reports, over the root's repositories and the design holders; without
// the repositories (screen tests of the route) the page has neither.
void addSavingAndReports(const ShellContext& shell, BeltResultsScreen::Actions& actions) {
  if (!hasSaveDialog(shell)) return;
  ProviderScope& providers = *shell.providers;
  DriveDesignCubit* design = &providers.get<DriveDesignCubit>();
  ServiceFactorCubit* factors = &providers.get<ServiceFactorCubit>();
  SummaryHeaderScope header;
  header.save.beltResultRepo = &providers.get<BeltResultRepo>();
  header.save.driveHistoryRepo = &providers.get<DriveHistoryRepo>();
  header.save.history = &providers.get<SavedProjectHistory>();
  header.save.currentDesign = [design, factors] {
    return savedProjectOf(design->state(), factors->state());
  };
  header.save.logEvent = shell.logEvent;
  header.save.onSessionLost = signOutOnLostSession(shell);
  header.help =
      HelpScope{shell.channels, assetFolder(), manualPdf, PdfDownloadHandler::downloadPdf};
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
  BeltResultsScreen::Actions actions;
  auto leave = [router = shell.router, savedId = idOf(id)] {
    if (!router || router->pop()) return;
    if (savedId) {
      pushRoute(*router, Routes::savedDriveDesign, {{"id", *savedId}});
    } else {
      goToRoute(*router, Routes::driveDesign);
    }
  };
  // The design page shows the session drive as the running calculation leaves it (edits of the
  // session wait for the calculation anyway): Back waits for the calculation to end, then leaves
  // (once, and only if the results are still the page shown).
  BeltResultCubit* results = &providers.get<BeltResultCubit>();
  actions.back = [results, leave, router = shell.router, waiting = std::make_shared<bool>(false)] {
    if (!results->state().isLoading) {
      leave();
      return;
    }
    if (*waiting || !router) return;
    *waiting = true;
    const QString shownAt = router->currentLocation();
    auto subscription = std::make_shared<Subscription>();
    *subscription = results->listen(
        router, [subscription, waiting, leave, router, shownAt](const BeltResultState& state) {
          if (state.isLoading) return;
          subscription->cancel();
          *waiting = false;
          if (router->currentLocation() == shownAt) leave();
        });
  };
  actions.goToDashboard = [router = shell.router] {
    if (router) goToRoute(*router, Routes::dashboard);
  };
  if (providers.has<BeltSelectionLink>()) {
    BeltSelectionLink* selection = &providers.get<BeltSelectionLink>();
    actions.clearBeltSelection = [selection] { selection->clearBeltSelection(); };
  }
  actions.logEvent = shell.logEvent;
  actions.logScreenView = shell.logScreenView;
  addSavingAndReports(shell, actions);
  std::optional<std::string> savedId;
  if (!id.isEmpty()) savedId = id.toStdString();
  return new BeltResultsScreen(providers.get<BeltResultCubit>(), providers.get<DriveDesignCubit>(),
                               savedId, profileUnit(shell, "dimension"), std::move(actions));
}

}  // namespace

void openResults(const ShellContext& shell, BeltResultCubit& results, DriveDesignCubit& design,
                 const QImage& drawing, const std::optional<QString>& id) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  drawing.save(&buffer, "PNG");
  results.updateDriveLayoutImage(png);
  if (id) results.setHistoryData(design.state().historyEntity);
  if (!shell.router) return;
  if (id) {
    pushRoute(*shell.router, Routes::savedBeltResults, {{"id", *id}});
  } else {
    pushRoute(*shell.router, Routes::beltResult);
  }
}

QWidget* whenCalculationEnds(const ShellContext& shell, std::function<QWidget*()> build) {
  ProviderScope* providers = shell.providers;
  if (!providers || !providers->has<BeltResultCubit>() ||
      !providers->get<BeltResultCubit>().state().isLoading) {
    return build();
  }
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
  auto subscription = std::make_shared<Subscription>();
  *subscription = providers->get<BeltResultCubit>().listen(
      page, [busy, column, subscription, build = std::move(build)](const BeltResultState& s) {
        if (s.isLoading || !subscription->isActive()) return;
        subscription->cancel();
        delete busy;
        column->addWidget(build(), 1);
      });
  return page;
}

void registerDesignRoadScreens(RouterView& view) {
  // Screen tests of other pages run without the root's holders; the routes stay unset there.
  if (!view.shell().providers) return;
  const auto design = [](const ShellContext& shell, const QString& id) {
    return whenCalculationEnds(shell, [shell, id] { return designScreen(shell, id); });
  };
  view.setScreen(Routes::driveDesign, design);
  view.setScreen(Routes::savedDriveDesign, design);
  view.setScreen(Routes::beltResult, resultsScreen);
  view.setScreen(Routes::savedBeltResults, resultsScreen);
}

}  // namespace quorvel
