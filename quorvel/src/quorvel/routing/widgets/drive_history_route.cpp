#include "quorvel/routing/widgets/drive_history_route.h"

#include <QLabel>
#include <QPointer>
#include <memory>

#include "quorvel/drive_history/state/drive_history_cubit.h"
#include "quorvel/drive_history/widgets/drive_history_screen.h"
#include "quorvel/routing/widgets/project_save_dialogs.h"
#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

QWidget* makeDriveHistoryScreen(const ShellContext& shell) {
  if (!shell.providers || !shell.providers->has<DriveHistoryCubit>()) {
    auto* page = new QLabel(QStringLiteral("Drive History is not available."));
    page->setAlignment(Qt::AlignCenter);
    return page;
  }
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
  auto* screen =
      new DriveHistoryScreen(shell.providers->get<DriveHistoryCubit>(), std::move(actions));
  *shown = screen;
  return screen;
}

}  // namespace quorvel
