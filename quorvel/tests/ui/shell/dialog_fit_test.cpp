// Dialogs show their whole text and stay inside the screen's available area: the longest texts
// the application puts in its error and warning dialogs are never cut, a dialog larger than the
// area is made to fit it, and one whose content cannot fit scrolls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "quorvel/layouts/widgets/main_layout_view.h"
#include "quorvel/shared/widgets/dialog_fit.h"
#include "quorvel/shared/widgets/error_dialog.h"
#include "quorvel/shared/widgets/help_dialog.h"
#include "quorvel/shared/widgets/toast_manager.h"
#include "support/ui_harness.h"

namespace quorvel {
namespace {

using testing::findByName;

// The longest texts of the application's error and warning dialogs.
const char* const kLongestTexts[] = {
    "The acceptable DriveR Speed ranges for electric motor applications are as follows:  850 to "
    "900, 1140 to 1200, 1725 to 1800 and 3450 to 3600 rpm. Change the speed to an acceptable "
    "value or uncheck the electric motor standard box.",
    "Special belt length. Accept or cancel and set stock belt length!",
    kProfileLoadFailedMessage,
};

QRect availableArea() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

// The part of `label` that its window shows: inside every ancestor up to the window.
QRect shownPart(const QLabel* label) {
  QRect shown(QPoint(0, 0), label->size());
  for (const QWidget* w = label; !w->isWindow(); w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    shown.translate(w->pos());
    shown &= QRect(QPoint(0, 0), parent->size());
  }
  return shown;
}

struct DialogFitTest : ::testing::Test {
  QWidget owner;
  void SetUp() override {
    installDialogScreenFit(&owner);
    owner.resize(availableArea().size());
    owner.show();
  }
};

TEST_F(DialogFitTest, TheLongestTextsAreShownWhole) {
  for (const char* text : kLongestTexts) {
    for (const bool warning : {false, true}) {
      for (const std::optional<QMargins> padding :
           {std::optional<QMargins>{}, std::optional<QMargins>{QMargins(24, 32, 24, 32)}}) {
        SCOPED_TRACE(std::string(text) + (warning ? " (warning)" : " (error)"));
        ErrorDialog dialog(
            {.message = QString::fromUtf8(text), .padding = padding, .isWarning = warning}, &owner);
        dialog.show();
        testing::showAndSettle(&dialog);
        auto* message = findByName<QLabel>(&dialog, "text_error_message");
        ASSERT_NE(message, nullptr);
        // Every line of the text has its height, and all of it lies inside the dialog.
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        EXPECT_EQ(shownPart(message).size(), message->size());
        // The buttons below the text are inside as well.
        auto* ok = findByName<QWidget>(&dialog, "text_ok_button");
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(QRect(QPoint(), dialog.size())
                        .contains(QRect(ok->mapTo(&dialog, QPoint()), ok->size())));
        EXPECT_TRUE(availableArea().contains(dialog.frameGeometry()));
      }
    }
  }
}

TEST_F(DialogFitTest, ADialogLargerThanTheScreenIsMadeToFitIt) {
  ToastManager toasts;
  HelpScope scope;
  scope.toasts = &toasts;
  HelpDialog dialog(scope, &owner);
  dialog.show();
  testing::showAndSettle(&dialog);
  const QRect area = availableArea();
  // The help dialog asks for 1100 x 760, more than this screen has.
  ASSERT_TRUE(area.width() < 1100 || area.height() < 760) << "screen too large for the case";
  EXPECT_LE(dialog.frameGeometry().width(), area.width());
  EXPECT_LE(dialog.frameGeometry().height(), area.height());
  EXPECT_TRUE(area.contains(dialog.frameGeometry()))
      << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " "
      << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height() << " in "
      << area.width() << "x" << area.height() << " geometry " << dialog.geometry().x() << ","
      << dialog.geometry().y();
  EXPECT_TRUE(findByName<QWidget>(&dialog, "help_close_button")->isVisible());
}

TEST_F(DialogFitTest, ATextTallerThanTheScreenScrollsWithNoLineCut) {
  QString text;
  for (int i = 0; i < 12; ++i) text += QString::fromUtf8(kLongestTexts[0]) + "\n";
  ErrorDialog dialog({.message = text}, &owner);
  dialog.show();
  testing::showAndSettle(&dialog);
  EXPECT_TRUE(availableArea().contains(dialog.frameGeometry()));
  auto* scroll = dialog.findChild<QScrollArea*>("dialog_fit_scroll");
  ASSERT_NE(scroll, nullptr);
  auto* message = findByName<QLabel>(&dialog, "text_error_message");
  ASSERT_NE(message, nullptr);
  EXPECT_GE(message->height(), message->heightForWidth(message->width()));
  // Everything can be scrolled to: the end of the scroll shows the OK button.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  testing::showAndSettle(&dialog);
  auto* ok = findByName<QWidget>(&dialog, "text_ok_button");
  const QRect okInViewport(ok->mapTo(scroll->viewport(), QPoint()), ok->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(okInViewport));
}

// A dialog made to scroll keeps its own background under its content: nothing of the window
// below shows through.
TEST_F(DialogFitTest, AScrolledDialogKeepsItsBackground) {
  QDialog dialog(&owner);
  dialog.setStyleSheet(QStringLiteral("QDialog{background:white;}"));
  auto* column = new QVBoxLayout(&dialog);
  for (int i = 0; i < 60; ++i) column->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
  dialog.resize(400, 300);
  dialog.show();
  testing::showAndSettle(&dialog);
  ASSERT_NE(dialog.findChild<QScrollArea*>("dialog_fit_scroll"), nullptr);
  QPixmap picture(dialog.size());
  picture.fill(Qt::red);
  {
    QPainter painter(&picture);
    dialog.render(&painter, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  const QImage image = picture.toImage();
  // Right of the short labels, inside the content.
  EXPECT_EQ(QColor(image.pixel(dialog.width() - 40, dialog.height() / 2)), QColor(Qt::white));
}

}  // namespace
}  // namespace quorvel
