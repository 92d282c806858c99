// Dialogs drawn as rounded cards. On X11 they are cut to their card's shape, since a server
// without a compositor shows see-through corners black; elsewhere their corners are see-through.
#include "quorvel/shared/widgets/rounded_window.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QRegion>
#include <memory>
#include <vector>

#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shell/widgets/account_controls.h"
#include "support/ui_harness.h"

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

}  // namespace
}  // namespace quorvel
