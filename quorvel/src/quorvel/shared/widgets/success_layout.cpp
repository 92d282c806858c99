#include "quorvel/shared/widgets/success_layout.h"

#include <QLabel>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/account_text.h"
#include "quorvel/shared/widgets/app_assets.h"
#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/primary_action.h"
#include "quorvel/shared/widgets/rounded_window.h"
#include "velmora_ui/theme/app_theme.h"

namespace quorvel {

SuccessLayout::SuccessLayout(const QString& title, std::optional<QString> message,
                             const QString& buttonText, std::function<void()> onPressed,
                             QWidget* parent)
    : QFrame(parent) {
  setObjectName("success_layout");
  setFixedWidth(598);
  setStyleSheet(
      "QFrame#success_layout { background: white; border: 1px solid #cfcfcf; "
      "border-radius: 12px; }");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(64, 64, 64, 64);
  column->setSpacing(20);
  auto* picture = new QLabel(this);
  picture->setObjectName("image_registration_successful");
  picture->setPixmap(
      assetPixmap("assets/images/success_image.png", QSize(120, 120), devicePixelRatioF()));
  picture->setAlignment(Qt::AlignCenter);
  picture->setStyleSheet("border: none; background: transparent;");
  column->addWidget(picture);
  auto* heading = accountText(title, 26, Qt::black, this, true);
  heading->setObjectName("text_congratulations");
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  if (message) {
    auto* text = accountText(*message, 15, Qt::black, this);
    text->setObjectName("text_account_registered");
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
  }
  auto* button = new CustomElevatedButton(buttonText, this);
  button->setObjectName("text_verify_email");
  setPrimaryAction(button);
  button->setMinimumSize(240, 48);
  button->setOnPressed([onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  column->addWidget(button, 0, Qt::AlignHCenter);
}

RegistrationSuccessDialog::RegistrationSuccessDialog(const QString& title,
                                                     std::optional<QString> message,
                                                     const QString& buttonText,
                                                     std::function<void()> onPressed,
                                                     QWidget* parent)
    : QDialog(parent) {
  setObjectName("registration_success_dialog");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  velmora::applyTheme(this, std::make_shared<velmora::ThemeData>(velmora::velmoraUIThemeLight()));
  makeRoundedWindow(this, 12, Qt::white);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      new SuccessLayout(title, std::move(message), buttonText, std::move(onPressed), this), 0,
      Qt::AlignCenter);
}

}  // namespace quorvel
