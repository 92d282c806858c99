#include "quorvel/routing/widgets/project_save_dialogs.h"

#include <QPointer>
#include <QTimer>

#include "quorvel/app/state/app_state.h"
#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

bool hasSaveDialog(const ShellContext& shell) {
  const AppState* app = shell.appState;
  return app && app->hasBeltResultRepo() && app->hasDriveHistory();
}

SaveDialogScope saveDialogScopeOf(const ShellContext& shell) {
  AppState& app = *shell.appState;
  SaveDialogScope scope;
  scope.beltResultRepo = &app.beltResultRepo();
  scope.driveHistoryRepo = &app.driveHistoryRepo();
  scope.history = &app.savedProjectHistory();
  scope.logEvent = shell.logEvent;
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
  dialog->open();
}

}  // namespace quorvel
