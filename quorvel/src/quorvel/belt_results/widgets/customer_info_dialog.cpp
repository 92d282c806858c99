#include "quorvel/belt_results/widgets/customer_info_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "quorvel/shared/widgets/custom_elevated_button.h"
#include "quorvel/shared/widgets/custom_outlined_button.h"
#include "quorvel/shared/widgets/primary_action.h"

namespace quorvel {

CustomerInfoDialog::CustomerInfoDialog(const QString& initialText,
                                       std::function<void(const QString&)> onSave, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("customer_info_dialog"));
  setModal(true);
  setMinimumSize(560, 340);
  setStyleSheet(QStringLiteral("QDialog#customer_info_dialog{background:white;}"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  auto* title = new QLabel(QStringLiteral("Enter customer information or additional notes"), this);
  title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;"));
  column->addWidget(title);
  const QString label = QStringLiteral("Customer Information (max 500 characters)");
  auto* caption = new QLabel(label, this);
  caption->setStyleSheet(QStringLiteral("color:#4D4D4D;"));
  column->addWidget(caption);
  _field = new QPlainTextEdit(this);
  _field->setObjectName(QStringLiteral("customer_info_field"));
  _field->setPlaceholderText(label);
  _field->setPlainText(initialText.left(kMaxLength));
  _field->setStyleSheet(
      QStringLiteral("QPlainTextEdit{border:1px solid #9F9DA2;border-radius:4px;padding:6px;}"));
  column->addWidget(_field, 1);
  _counter = new QLabel(this);
  _counter->setObjectName(QStringLiteral("customer_info_counter"));
  _counter->setAlignment(Qt::AlignRight);
  column->addWidget(_counter);
  const auto count = [this] {
    QString text = _field->toPlainText();
    if (text.size() > kMaxLength) {
      text.truncate(kMaxLength);
      const QSignalBlocker block(_field);
      _field->setPlainText(text);
      _field->moveCursor(QTextCursor::End);
    }
    _counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxLength));
  };
  connect(_field, &QPlainTextEdit::textChanged, this, count);
  count();

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new CustomOutlinedButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setOnPressed([this] { reject(); });
  auto* ok = new CustomElevatedButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("okay"));
  setPrimaryAction(ok);
  ok->setIsEnabled(true);
  ok->setOnPressed([this, onSave = std::move(onSave)] {
    const QString text = _field->toPlainText();
    accept();
    if (onSave) onSave(text);
  });
  buttons->addWidget(cancel);
  buttons->addSpacing(12);
  buttons->addWidget(ok);
  column->addLayout(buttons);
}

}  // namespace quorvel
