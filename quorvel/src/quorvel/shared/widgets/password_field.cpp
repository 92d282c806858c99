#include "quorvel/shared/widgets/password_field.h"

#include <QToolButton>

#include "quorvel/shared/widgets/app_icons.h"
#include "quorvel/shared/widgets/keyboard_tool_button.h"

namespace quorvel {

FloatingLabelTextFormField* makePasswordField(const QString& label, const QString& key,
                                              QWidget* parent) {
  auto* eye = new KeyboardToolButton();
  eye->setObjectName(key + "_visibility");
  eye->setCursor(Qt::PointingHandCursor);
  eye->setAutoRaise(true);
  eye->setFixedSize(24, 24);
  eye->setStyleSheet("QToolButton { border: none; background: transparent; }");
  FloatingLabelTextFormField::Options options;
  options.labelText = label;
  options.obscureText = true;
  options.autovalidate = true;
  options.suffixIcon = eye;
  auto* field = new FloatingLabelTextFormField(options, parent);
  field->setObjectName(key);
  auto show = [eye, field] {
    const bool hidden = field->lineEdit()->echoMode() == QLineEdit::Password;
    eye->setIcon(appIcon(hidden ? AppIcon::visibility : AppIcon::visibilityOff,
                         QColor(0x44, 0x44, 0x44), 24));
  };
  show();
  QObject::connect(eye, &QToolButton::clicked, field, [field, show] {
    QLineEdit* edit = field->lineEdit();
    edit->setEchoMode(edit->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                              : QLineEdit::Password);
    show();
  });
  return field;
}

}  // namespace quorvel
