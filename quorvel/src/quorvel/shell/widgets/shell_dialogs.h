// The shell's two small modal dialogs: the request to sign in (for a signed-out user's rail)
// and the sign-out confirmation.
#pragma once

#include <QDialog>
#include <functional>

#include "quorvel/shell/widgets/shell_context.h"

namespace quorvel {

class RestrictedAccessDialog : public QDialog {
  Q_OBJECT

 public:
  RestrictedAccessDialog(const ShellContext& shell, QWidget* parent = nullptr);
};

class LogoutDialog : public QDialog {
  Q_OBJECT

 public:
  // `onConfirm` runs on "Yes, Logout"; closing the dialog is the caller's business.
  LogoutDialog(const ShellContext& shell, std::function<void()> onConfirm,
               QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ShellContext _shell;
};

// Opens `dialog` modal; a tap outside does not close it (only its buttons and Escape do).
void showShellDialog(QDialog* dialog);

}  // namespace quorvel
