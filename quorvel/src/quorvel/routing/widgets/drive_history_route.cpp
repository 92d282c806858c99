#include "quorvel/routing/widgets/drive_history_route.h"

#include <QPointer>
#include <memory>

#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/drive_history/widgets/drive_history_screen.h"
#include "quorvel/routing/widgets/project_save_dialogs.h"
#include "quorvel/routing/widgets/router_view.h"
#include "quorvel/routing/widgets/screen_needs.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

void registerDriveHistoryScreen(RouterView& view) {
  const ShellContext& shell = view.shell();
  if (!composes(shell, Routes::driveHistory,
                {provided<DriveHistoryCubit>(shell, "DriveHistoryCubit")})) {
    return;
  }
  // Copy goes through the save dialog.
  composes(shell, Routes::driveHistory, savingNeeds(shell));
  view.setScreen(Routes::driveHistory,
                 [](const ShellContext& s, const QString&) { return makeDriveHistoryScreen(s); });
}

QWidget* makeDriveHistoryScreen(const ShellContext& shell) {
  requireScreenNeeds(Routes::driveHistory,
                     {provided<DriveHistoryCubit>(shell, "DriveHistoryCubit")});
  AppRouter* router = shell.router;
  DriveHistoryScreen::Actions actions;
  actions.newCalculation = [router] {
    if (router) goToRoute(*router, Routes::dashboard);
  };
  actions.open = [router](std::shared_ptr<DriveHistoryEntity> record) {
    if (router) {
      pushRoute(*router, Routes::savedBeltTypeSelection,
                {{QStringLiteral("id"), QString::fromStdString(record->historyId)}});
    }
  };
  // Copy: the save dialog in copy mode over this page, with the record's name and description.
  auto shown = std::make_shared<QPointer<QWidget>>();
  if (hasSaveDialog(shell)) {
    actions.copy = [shell, shown](std::shared_ptr<DriveHistoryEntity> record,
                                  std::function<void(bool)> done) {
      const QString name = copyNameOf(*record);
      const std::optional<QString> description = copyDescriptionOf(*record);
      openCopyDialog(shell, std::move(record), name, description, shown->data(),
                     [done = std::move(done)] { done(true); });
    };
  }
  actions.logEvent = shell.logEvent;
  ToastManager* toasts = &toastsOf(shell);
  actions.showSuccess = [toasts](const QString& message, const QString& title) {
    toasts->showSuccess(message, title);
  };
  actions.showFailure = [toasts](const QString& message, const QString& title) {
    toasts->showWarning(message, title);
  };
  auto* screen =
      new DriveHistoryScreen(shell.providers->get<DriveHistoryCubit>(), std::move(actions));
  *shown = screen;
  return screen;
}

}  // namespace quorvel
