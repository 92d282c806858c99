#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QMargins>

namespace quorvel {

// The shared modal warning or error dialog: a titled card with the message and "OK" (and,
// for a warning, "Cancel"). "OK" closes the dialog and then runs `onOk`.
class ErrorDialog : public QDialog {
  Q_OBJECT

 public:
  struct Options {
    QString message{};
    std::function<void()> onOk{};
    std::optional<QMargins> padding{};  // 74 left and right, 48 top and bottom when none
    bool isWarning = false;
  };

  explicit ErrorDialog(Options options, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvel
