// A drop-down's list opens at its field wherever its dialog stands on the screen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QWindow>

#include "core/store_test_support.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/profile/widgets/profile_creation_dialog.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shared/widgets/custom_drop_down.h"
#include "support/ui_harness.h"
#include "vyrd/vyrd.h"

namespace quorvel {
namespace {

using testing::waitUntil;

// The "Welcome" dialog of a first sign-in, over a window, with an identity service on a closed
// port that it never calls while only shown.
struct WelcomeOverWindow {
  WelcomeOverWindow() {
    QFile file(QString::fromStdString(AppSettings::text("/tls/corporateRootPemFile")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    vyrd = std::make_unique<vyrd::VYRD>(
        std::make_shared<quorvel_test::FakeStore>(),
        vyrd::Configuration::forIdentityBase("https://127.0.0.1:9/identity/", "client",
                                             file.readAll().toStdString()));
    repo = std::make_unique<ProfileRepo>(*vyrd);
    bloc = std::make_unique<ProfileBloc>(*repo, loader);
    window.resize(780, 700);
    dialog = new ProfileCreationDialog(ShellContext{}, *bloc, {}, &window);
  }
  std::unique_ptr<vyrd::VYRD> vyrd;
  std::unique_ptr<ProfileRepo> repo;
  LoaderManager loader;
  std::unique_ptr<ProfileBloc> bloc;
  QWidget window;
  ProfileCreationDialog* dialog;
};

TEST(DropDownPopups, EachListOfADialogAwayFromTheScreensCornerOpensAtItsField) {
  WelcomeOverWindow welcome;
  testing::showAndSettle(&welcome.window);
  testing::showAndSettle(welcome.dialog);
  const QPoint placed(23, 41);  // away from the screen's corner, the dialog inside the screen
  welcome.dialog->move(placed);
  ASSERT_TRUE(waitUntil([&] { return welcome.dialog->pos() == placed; }));
  const char* lists[] = {"dimension_drop_down", "power_drop_down", "force_drop_down"};
  for (const char* name : lists) {
    SCOPED_TRACE(name);
    auto* field = welcome.dialog->findChild<CustomDropDown*>(name);
    ASSERT_NE(field, nullptr);
    QComboBox* combo = field->comboBox();
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    const QRect at(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    const QRect list = popup->geometry();
    // Left-aligned with the field, and over it or just below it (the list stands over the field
    // with its chosen entry on the field's line).
    EXPECT_NEAR(list.left(), at.left(), 2) << "field at " << at.left() << "," << at.top();
    EXPECT_LE(list.top(), at.bottom() + 4) << "field at " << at.left() << "," << at.top();
    EXPECT_GE(list.bottom(), at.top()) << "field at " << at.left() << "," << at.top();
    combo->hidePopup();
    ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }));
  }
}

// A window manager placed the dialog and never said where: the dialog's widget holds where it
// stands, its native window still the origin (planted here by moving the widget while Qt leaves
// its native window alone). The lists open at the fields the user sees.
TEST(DropDownPopups, EachListOpensAtItsFieldWhenTheNativeWindowMissedTheDialogsPlace) {
  WelcomeOverWindow welcome;
  testing::showAndSettle(&welcome.window);
  ProfileCreationDialog* dialog = welcome.dialog;
  testing::showAndSettle(dialog);
  const QPoint native = dialog->windowHandle()->position();
  dialog->setAttribute(Qt::WA_DontShowOnScreen);
  dialog->move(native + QPoint(244, 77));
  ASSERT_EQ(dialog->windowHandle()->position(), native) << "the planted state did not hold";
  const char* lists[] = {"dimension_drop_down", "power_drop_down", "force_drop_down"};
  for (const char* name : lists) {
    SCOPED_TRACE(name);
    auto* field = dialog->findChild<CustomDropDown*>(name);
    ASSERT_NE(field, nullptr);
    QComboBox* combo = field->comboBox();
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    const QRect at(dialog->geometry().topLeft() + combo->mapTo(dialog, QPoint(0, 0)),
                   combo->size());
    const QRect list = popup->geometry();
    EXPECT_NEAR(list.left(), at.left(), 2) << "field at " << at.left() << "," << at.top();
    EXPECT_LE(list.top(), at.bottom() + 4) << "field at " << at.left() << "," << at.top();
    EXPECT_GE(list.bottom(), at.top()) << "field at " << at.left() << "," << at.top();
    combo->hidePopup();
    ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }));
  }
}

}  // namespace
}  // namespace quorvel
