#include "routing/widgets/design_road_screens.h"

#include <QBuffer>

#include "belt_results/state/belt_result_cubit.h"
#include "belt_results/widgets/belt_result_grid.h"
#include "belt_results/widgets/belt_results_screen.h"
#include "drive_design/state/drive_design_cubit.h"
#include "drive_design/widgets/drive_design_screen.h"
#include "profile/repos/profile_repo.h"
#include "routing/widgets/router_view.h"
#include "service_factor/state/service_factor_cubit.h"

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

QWidget* resultsScreen(const ShellContext& shell, const QString& id) {
  ProviderScope& providers = *shell.providers;
  BeltResultsScreen::Actions actions;
  actions.back = [router = shell.router, savedId = idOf(id)] {
    if (!router || router->pop()) return;
    if (savedId) {
      pushRoute(*router, Routes::savedDriveDesign, {{"id", *savedId}});
    } else {
      goToRoute(*router, Routes::driveDesign);
    }
  };
  actions.goToDashboard = [router = shell.router] {
    if (router) goToRoute(*router, Routes::dashboard);
  };
  // slot: clearBeltSelection, the belt selection holder's ClearBeltSelectionEvent.
  actions.logEvent = shell.logEvent;
  actions.logScreenView = shell.logScreenView;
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

void registerDesignRoadScreens(RouterView& view) {
  // Without the root's holders (screen tests of other pages) the routes keep their
  // placeholder pages.
  if (!view.shell().providers) return;
  view.setScreen(Routes::driveDesign, designScreen);
  view.setScreen(Routes::savedDriveDesign, designScreen);
  view.setScreen(Routes::beltResult, resultsScreen);
  view.setScreen(Routes::savedBeltResults, resultsScreen);
}

}  // namespace quorvel
