// The success panel (picture, title, optional message, one button) and the dialog that
// centres it after a registration.
#pragma once

#include <QDialog>
#include <QFrame>
#include <functional>
#include <optional>

namespace quorvel {

class SuccessLayout : public QFrame {
  Q_OBJECT

 public:
  SuccessLayout(const QString& title, std::optional<QString> message, const QString& buttonText,
                std::function<void()> onPressed, QWidget* parent = nullptr);
};

class RegistrationSuccessDialog : public QDialog {
  Q_OBJECT

 public:
  RegistrationSuccessDialog(const QString& title, std::optional<QString> message,
                            const QString& buttonText, std::function<void()> onPressed,
                            QWidget* parent = nullptr);
};

}  // namespace quorvel
