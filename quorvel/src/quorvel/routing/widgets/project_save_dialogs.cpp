#include "quorvel/routing/widgets/project_save_dialogs.h"

#include <QPointer>
#include <QTimer>

#include "quorvel/belt_results/repos/belt_result_repo.h"
#include "quorvel/belt_results/state/saved_project_history.h"
#include "quorvel/drive_history/repos/drive_history_repo.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

std::vector<ScreenNeed> savingNeeds(const ShellContext& shell) {
  return {provided<BeltResultRepo>(shell, "BeltResultRepo"),
          provided<DriveHistoryRepo>(shell, "DriveHistoryRepo"),
          provided<SavedProjectHistory>(shell, "SavedProjectHistory")};
}

bool hasSaveDialog(const ShellContext& shell) {
  for (const ScreenNeed& need : savingNeeds(shell)) {
    if (!need.provided) return false;
  }
  return true;
}

SaveDialogScope saveDialogScopeOf(const ShellContext& shell) {
  ProviderScope& providers = *shell.providers;
  SaveDialogScope scope;
  scope.beltResultRepo = &providers.get<BeltResultRepo>();
  scope.driveHistoryRepo = &providers.get<DriveHistoryRepo>();
  scope.history = &providers.get<SavedProjectHistory>();
  scope.logEvent = shell.logEvent;
  scope.toasts = &toastsOf(shell);
  scope.onSessionLost = signOutOnLostSession(shell);
  return scope;
}

std::function<void()> signOutOnLostSession(const ShellContext& shell) {
  QPointer<RoutingBloc> routing(shell.routing);
  return [routing] {
    if (!routing) return;
    QTimer::singleShot(0, routing.data(), [routing] {
      if (routing) routing->add(ClearAuthStatus{});
    });
  };
}

QString copyNameOf(const DriveHistoryEntity& record) {
  return QString::fromStdString(record.name) + QStringLiteral(" (Copy)");
}

std::optional<QString> copyDescriptionOf(const DriveHistoryEntity& record) {
  if (record.description.empty()) return std::nullopt;
  return QString::fromStdString(record.description) + QStringLiteral(" (Copy)");
}

void openCopyDialog(const ShellContext& shell, std::shared_ptr<DriveHistoryEntity> record,
                    const QString& name, const std::optional<QString>& description, QWidget* parent,
                    std::function<void()> onCopied) {
  if (!hasSaveDialog(shell) || !record) return;
  std::optional<std::string> descriptionText;
  if (description) descriptionText = description->toStdString();
  auto* dialog = new SaveResultDialog(saveDialogScopeOf(shell), name.toStdString(),
                                      std::move(descriptionText), std::move(record),
                                      /*isCopy=*/true, /*isUpdate=*/false, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, onCopied = std::move(onCopied)] {
    if (dialog->resultText() == QLatin1String(SaveResultDialog::kSuccess) && onCopied) {
      onCopied();
    }
  });
  placeBeforeShowing(dialog);
  dialog->open();
}

}  // namespace quorvel
