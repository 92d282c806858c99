// The dialog in which the customer information printed on the reports is typed (at most 500
// characters).
#pragma once

#include <functional>

#include <QDialog>

class QPlainTextEdit;
class QLabel;

namespace quorvel {

class CustomerInfoDialog : public QDialog {
 public:
  static constexpr int kMaxLength = 500;

  CustomerInfoDialog(const QString& initialText, std::function<void(const QString&)> onSave,
                     QWidget* parent = nullptr);

 private:
  QPlainTextEdit* _field = nullptr;
  QLabel* _counter = nullptr;
};

}  // namespace quorvel
