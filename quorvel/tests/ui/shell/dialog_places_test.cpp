// Every way the application shows a dialog gives the dialog its place before its native window is
// made, so the native window is made where the dialog is drawn and stands there.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>

#include "quorvel/drive_history/widgets/drive_history_dialogs.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "quorvel/shell/widgets/shell_dialogs.h"
#include "support/dialog_places.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

using testing::waitUntil;

struct Way {
  const char* name;
  std::function<QDialog*(QWidget* window)> open;
};

const Way kWays[] = {
    {"a shell dialog",
     [](QWidget* window) {
       ShellContext shell;
       shell.logScreenView = [](const QString&) {};
       auto* dialog = new LogoutDialog(shell, {}, window);
       showShellDialog(dialog);
       return dialog;
     }},
    {"an account dialog",
     [](QWidget* window) {
       auto* dialog = new AccountDialog(window);
       dialog->setObjectName("account_dialog");
       dialog->cardLayout()->addWidget(new QLabel("Account"));
       openModal(dialog);
       return dialog;
     }},
    {"a history dialog",
     [](QWidget* window) {
       auto* dialog = new ErrorDialog({.message = "History"}, window);
       dialog->setObjectName("history_error");
       showHistoryDialog(dialog);
       return dialog;
     }},
    {"a plain dialog placed first",
     [](QWidget* window) {
       auto* dialog = new QDialog(window);
       dialog->setObjectName("plain_dialog");
       (new QVBoxLayout(dialog))->addWidget(new QLabel("Plain"));
       dialog->setAttribute(Qt::WA_DeleteOnClose);
       placeBeforeShowing(dialog);
       dialog->open();
       return dialog;
     }},
};

TEST(DialogPlaces, EachWayOfShowingMakesTheNativeWindowAtTheDialogsPlace) {
  testing::DialogPlaces places;
  QWidget owner;
  installDialogScreenFit(&owner);
  QWidget window;
  // Inside the screen and away from its corner.
  window.resize(700, 500);
  window.move(40, 30);
  testing::showAndSettle(&window);
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    QPointer<QDialog> dialog = way.open(&window);
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->isVisible(); }));
    testing::showAndSettle(dialog);
    const QRect drawn = dialog->geometry();
    // Over the middle of its window (a show may still settle its size by a few pixels).
    const QPoint middle = window.frameGeometry().center();
    EXPECT_LE(std::abs(drawn.center().x() - middle.x()), 3) << drawn.x() << "," << drawn.y();
    EXPECT_LE(std::abs(drawn.center().y() - middle.y()), 3) << drawn.x() << "," << drawn.y();
    EXPECT_EQ(places.madeAt(dialog), drawn.topLeft());
    places.expectEveryShownDialogInPlace();
    dialog->close();
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    delete dialog.data();
  }
}

}  // namespace
}  // namespace quorvel
