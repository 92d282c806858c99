#include "quorvel/shell/widgets/shell_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/primary_action.h"

namespace quorvel {

namespace {

// The white card both dialogs share: heading, optional message, the two buttons on the right.
QHBoxLayout* buildCard(QDialog* dialog, const QString& heading, const QString& message) {
  dialog->setModal(true);
  dialog->setWindowFlag(Qt::FramelessWindowHint);
  dialog->setFixedSize(332, 250);
  dialog->setStyleSheet(
      "QDialog { background: white; border: 1px solid #cfcfcf; border-radius: 12px; }"
      "QLabel { color: black; background: transparent; }");
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 24, 24, 24);
  auto* title = new QLabel(heading, dialog);
  title->setObjectName("dialog_heading");
  title->setWordWrap(true);
  QFont font = title->font();
  font.setPointSizeF(16);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  column->addWidget(title);
  if (!message.isEmpty()) {
    auto* text = new QLabel(message, dialog);
    text->setWordWrap(true);
    QFont body = text->font();
    body.setPixelSize(15);
    text->setFont(body);
    column->addWidget(text);
  }
  column->addStretch(1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  column->addLayout(buttons);
  return buttons;
}

}  // namespace

RestrictedAccessDialog::RestrictedAccessDialog(const ShellContext& shell, QWidget* parent)
    : QDialog(parent) {
  setObjectName("restricted_access_dialog");
  auto* buttons = buildCard(this, "Please Login to access this feature", {});
  auto* back = new CustomOutlinedButton("Back", this);
  back->setObjectName("cancel_button");
  back->setOnPressed([this] { reject(); });
  auto* login = new CustomElevatedButton("Log In", this);
  login->setObjectName("login_button");
  setPrimaryAction(login);
  AppRouter* router = shell.router;
  login->setOnPressed([this, router] {
    accept();
    if (router) goToRoute(*router, Routes::login);
  });
  buttons->addWidget(back);
  buttons->addWidget(login);
}

LogoutDialog::LogoutDialog(const ShellContext& shell, std::function<void()> onConfirm,
                           QWidget* parent)
    : QDialog(parent), _shell(shell) {
  setObjectName("logout_dialog");
  auto* buttons = buildCard(this, "Confirm Logout", "Are you sure you want to logout?");
  auto* back = new CustomOutlinedButton("Back", this);
  back->setObjectName("cancel_button");
  back->setOnPressed([this] { reject(); });
  auto* confirm = new CustomElevatedButton("Yes, Logout", this);
  confirm->setObjectName("logout_confirm_button");
  setPrimaryAction(confirm);
  confirm->setOnPressed([onConfirm = std::move(onConfirm)] {
    if (onConfirm) onConfirm();
  });
  buttons->addWidget(back);
  buttons->addWidget(confirm);
}

void LogoutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  _shell.logScreenView("Logout_Dialog");
}

void showShellDialog(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  placeBeforeShowing(dialog);
  dialog->open();
}

}  // namespace quorvel
