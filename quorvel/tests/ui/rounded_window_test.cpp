// Dialogs drawn as rounded cards. On X11 they are cut to their card's shape, since a server
// without a compositor shows see-through corners black; elsewhere their corners are see-through.
#include "quorvel/shared/widgets/rounded_window.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QRegion>
#include <memory>
#include <vector>

#include "core/store_test_support.h"
#include "quorvel/profile/state/profile_bloc.h"
#include "quorvel/profile/widgets/profile_creation_dialog.h"
#include "quorvel/shared/settings/app_settings.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "support/ui_harness.h"
#include "vyrd/vyrd.h"

namespace quorvel {
namespace {

struct ModeForTest {
  explicit ModeForTest(RoundedWindowMode mode) { setRoundedWindowModeForTesting(mode); }
  ~ModeForTest() { setRoundedWindowModeForTesting(std::nullopt); }
};

std::vector<std::unique_ptr<QDialog>> errorWarningAndConsentCards() {
  std::vector<std::unique_ptr<QDialog>> dialogs;
  dialogs.push_back(std::make_unique<ErrorDialog>(ErrorDialog::Options{.message = "Failed"}));
  dialogs.push_back(
      std::make_unique<ErrorDialog>(ErrorDialog::Options{.message = "Sure?", .isWarning = true}));
  // The card of the consent dialog and the other account dialogs.
  dialogs.push_back(std::make_unique<AccountDialog>(nullptr, 598, 32));
  return dialogs;
}

void expectCutToTheCard(QDialog* dialog) {
  const QRegion shape = dialog->mask();
  const QRect r = dialog->rect();
  for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
    EXPECT_FALSE(shape.contains(corner)) << "corner " << corner.x() << "," << corner.y();
  }
  EXPECT_TRUE(shape.contains(r.center()));
  EXPECT_TRUE(shape.contains(QPoint(r.center().x(), r.top())));
  EXPECT_TRUE(shape.contains(QPoint(r.center().x(), r.bottom())));
  EXPECT_TRUE(shape.contains(QPoint(r.left(), r.center().y())));
}

TEST(RoundedWindows, OnX11TheErrorWarningAndConsentCardsAreCutToTheirShape) {
  ModeForTest shaped(RoundedWindowMode::shaped);
  for (auto& dialog : errorWarningAndConsentCards()) {
    SCOPED_TRACE(dialog->metaObject()->className());
    testing::showAndSettle(dialog.get());
    EXPECT_FALSE(dialog->testAttribute(Qt::WA_TranslucentBackground)) << "no see-through corners";
    expectCutToTheCard(dialog.get());
    // The shape follows the window's size.
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog->resize(dialog->width() + 40, dialog->height() + 60);
    expectCutToTheCard(dialog.get());
    testing::grabToPng(dialog.get(), testing::grabFolder() + "/rounded_window_" +
                                         dialog->metaObject()->className() + ".png");
  }
}

TEST(RoundedWindows, ElsewhereTheCornersAreSeeThroughAndNothingIsCut) {
  ModeForTest seeThrough(RoundedWindowMode::seeThrough);
  for (auto& dialog : errorWarningAndConsentCards()) {
    SCOPED_TRACE(dialog->metaObject()->className());
    testing::showAndSettle(dialog.get());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(dialog->mask().isEmpty());
  }
}

// The "Welcome" profile dialog with what it reads: an identity service on a closed port, which
// the dialog never calls while it is only shown.
struct WelcomeDialog {
  WelcomeDialog() {
    QFile file(QString::fromStdString(AppSettings::text("/tls/corporateRootPemFile")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    vyrd = std::make_unique<vyrd::VYRD>(
        std::make_shared<quorvel_test::FakeStore>(),
        vyrd::Configuration::forIdentityBase("https://127.0.0.1:9/identity/", "client",
                                             file.readAll().toStdString()));
    repo = std::make_unique<ProfileRepo>(*vyrd);
    bloc = std::make_unique<ProfileBloc>(*repo, loader);
    dialog =
        std::make_unique<ProfileCreationDialog>(ShellContext{}, *bloc, [](const ProfileMap&) {});
  }
  std::unique_ptr<vyrd::VYRD> vyrd;
  std::unique_ptr<ProfileRepo> repo;
  LoaderManager loader;
  std::unique_ptr<ProfileBloc> bloc;
  std::unique_ptr<QDialog> dialog;
};

// Whether `image` shows the card's outline, darker than the card's fill further in, about the
// first point of `corner`'s diagonal that the window shows (points in the window's units, the
// image in device pixels).
bool outlineAtCorner(const QImage& image, const QRegion& shown, QPoint corner, QPoint inward) {
  const double ratio = image.devicePixelRatio();
  auto pixel = [&](QPoint at) { return image.pixel(QPointF(at * ratio).toPoint()); };
  const int fill = qGray(pixel(corner + inward * 20));
  auto visible = [&](QPoint at) {
    return shown.isEmpty() ? qAlpha(pixel(at)) > 128 : shown.contains(at);
  };
  const QRect inside(QPoint(0, 0), image.deviceIndependentSize().toSize());
  for (int step = 0; step < 20; ++step) {
    const QPoint first = corner + inward * step;
    if (!visible(first)) continue;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const QPoint at = first + QPoint(dx, dy);
        if (inside.contains(at) && visible(at) && qGray(pixel(at)) <= fill - 10) return true;
      }
    }
    return false;
  }
  return false;
}

// A card is drawn with the corners of its window: one rounded less has the ends of its outline cut
// away by the window's shape, and the outline stands open at every corner.
TEST(RoundedWindows, TheCardsOutlineIsClosedAtEveryCorner) {
  for (const auto mode : {RoundedWindowMode::shaped, RoundedWindowMode::seeThrough}) {
    SCOPED_TRACE(mode == RoundedWindowMode::shaped ? "shaped" : "see-through");
    ModeForTest chosen(mode);
    WelcomeDialog welcome;
    std::vector<std::unique_ptr<QDialog>> cards = errorWarningAndConsentCards();
    std::vector<QDialog*> dialogs{welcome.dialog.get()};
    for (auto& card : cards) dialogs.push_back(card.get());
    for (QDialog* dialog : dialogs) {
      SCOPED_TRACE(dialog->objectName().toStdString() + " " + dialog->metaObject()->className());
      testing::showAndSettle(dialog);
      const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      const QRect r = dialog->rect();
      const std::pair<QPoint, QPoint> corners[] = {{r.topLeft(), {1, 1}},
                                                   {r.topRight(), {-1, 1}},
                                                   {r.bottomLeft(), {1, -1}},
                                                   {r.bottomRight(), {-1, -1}}};
      for (const auto& [corner, inward] : corners) {
        EXPECT_TRUE(outlineAtCorner(image, dialog->mask(), corner, inward))
            << "open at " << corner.x() << "," << corner.y();
      }
      testing::grabToPng(dialog, testing::grabFolder() + "/rounded_corners_" +
                                     dialog->metaObject()->className() + ".png");
      dialog->hide();
    }
  }
}

}  // namespace
}  // namespace quorvel
