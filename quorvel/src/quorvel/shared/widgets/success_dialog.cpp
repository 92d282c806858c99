#include "quorvel/shared/widgets/success_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/rounded_window.h"
#include "velmora_ui/theme/app_theme.h"

namespace quorvel {

SuccessWidget::SuccessWidget(const QString& message, std::function<void()> onDashboard,
                             bool sideMargins, QDialog* dialog, QWidget* parent)
    : QWidget(parent) {
  setObjectName("success_widget");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 32, 24, 32);
  column->setSpacing(18);
  auto* picture = new QLabel(this);
  picture->setObjectName("success_image");
  picture->setPixmap(
      assetPixmap("assets/images/success_image.png", QSize(110, 110), devicePixelRatioF()));
  picture->setAlignment(Qt::AlignCenter);
  column->addWidget(picture);
  auto* text = new QLabel(message, this);
  text->setObjectName("success_message");
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setStyleSheet("color: black; background: transparent;");
  QFont font = text->font();
  font.setPointSize(14);
  text->setFont(font);
  column->addWidget(text);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet("color: #dddddd;");
  column->addWidget(divider);
  auto* row = new QHBoxLayout();
  if (sideMargins) row->setContentsMargins(40, 0, 40, 0);
  row->addStretch(1);
  auto* dashboard = new CustomOutlinedButton("Back to Dashboard", this);
  dashboard->setObjectName("back_to_dashboard_button");
  dashboard->setOnPressed([dialog, onDashboard = std::move(onDashboard)] {
    if (dialog) dialog->close();
    if (onDashboard) onDashboard();
  });
  auto* profile = new CustomOutlinedButton("Back to Profile", this);
  profile->setObjectName("back_to_profile_button");
  setPrimaryAction(profile);
  profile->setOnPressed([dialog] {
    if (dialog) dialog->close();
  });
  row->addWidget(dashboard);
  row->addSpacing(16);
  row->addWidget(profile);
  row->addStretch(1);
  column->addLayout(row);
}

SuccessDialog::SuccessDialog(std::function<void()> onDashboard, bool sideMargins, QWidget* parent)
    : QDialog(parent) {
  setObjectName("success_dialog");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  velmora::applyTheme(this, std::make_shared<velmora::ThemeData>(velmora::velmoraUIThemeLight()));
  makeRoundedWindow(this, 12, Qt::white);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new QFrame(this);
  box->setObjectName("success_box");
  box->setFixedWidth(598);
  box->setStyleSheet(
      "QFrame#success_box { background: white; border: 1px solid #cfcfcf; border-radius: 12px; }");
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  boxLayout->addWidget(new SuccessWidget("Your profile has been successfully updated",
                                         std::move(onDashboard), sideMargins, this, box));
  outer->addWidget(box, 0, Qt::AlignCenter);
}

}  // namespace quorvel
