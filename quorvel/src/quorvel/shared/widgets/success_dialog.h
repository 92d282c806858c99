// The success panel after a profile update or a password change: picture, message and the
// two ways on, "Back to Dashboard" and "Back to Profile".
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

namespace quorvel {

class SuccessWidget : public QWidget {
  Q_OBJECT

 public:
  // "Back to Dashboard" closes `dialog` and then runs `onDashboard`; "Back to Profile" only
  // closes it.
  SuccessWidget(const QString& message, std::function<void()> onDashboard, bool sideMargins,
                QDialog* dialog, QWidget* parent = nullptr);
};

class SuccessDialog : public QDialog {
  Q_OBJECT

 public:
  SuccessDialog(std::function<void()> onDashboard, bool sideMargins, QWidget* parent = nullptr);
};

}  // namespace quorvel
